// The demo's palette, background and ring frames.
#include "tools/demo_art.h"

#include <cmath>

#include "common/screen.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double RING_RADIUS = 16.8;   // from the ring's centre to the middle of its tube, in pixels
constexpr double TUBE_RADIUS = 5.8;    // the tube's own radius, in pixels
constexpr double OUTER_RADIUS = RING_RADIUS + TUBE_RADIUS;
constexpr int32_t SEGMENTS = 8;        // alternating gold and red segments around the ring
constexpr int32_t SUBSAMPLES = 3;      // rays per pixel along each axis
constexpr int32_t COVER_NEEDED = 5;    // rays of the 9 that must hit for the pixel to be opaque
constexpr double MAX_TILT = 80.0;      // steepest lean the size search tries, in degrees
constexpr int32_t TILT_STEPS = 18;     // halvings of the tilt interval in the size search

constexpr int32_t CHECKER_SIZE = 10;   // side of one background square, in pixels
constexpr int32_t LINE_PITCH = 40;     // distance between the background's grid lines

// A point or direction; screen x right, y down, z away from the viewer.
struct Vec3 {
  double x, y, z;
};

// A rotation, row by row.
struct Mat3 {
  double m[3][3];
};

// The sum a + b.
Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// a scaled by s.
Vec3 scale(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// The dot product of a and b.
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// a scaled to length 1.
Vec3 normalized(Vec3 a) { return scale(a, 1.0 / std::sqrt(dot(a, a))); }

// The product a × b of two rotations.
Mat3 mul(const Mat3& a, const Mat3& b) {
  Mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

// a applied to v.
Vec3 apply(const Mat3& a, Vec3 v) {
  return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z, a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
          a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}

// The inverse (transpose) of rotation a applied to v.
Vec3 apply_inverse(const Mat3& a, Vec3 v) {
  return {a.m[0][0] * v.x + a.m[1][0] * v.y + a.m[2][0] * v.z, a.m[0][1] * v.x + a.m[1][1] * v.y + a.m[2][1] * v.z,
          a.m[0][2] * v.x + a.m[1][2] * v.y + a.m[2][2] * v.z};
}

// Rotation by degrees about the x axis.
Mat3 rotation_x(double degrees) {
  const double c = std::cos(degrees * PI / 180.0), s = std::sin(degrees * PI / 180.0);
  return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}

// Rotation by degrees about the z axis (the line of sight).
Mat3 rotation_z(double degrees) {
  const double c = std::cos(degrees * PI / 180.0), s = std::sin(degrees * PI / 180.0);
  return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

// Signed distance from p (ring space: the ring lies in the x-y plane) to the ring's surface.
double ring_distance(Vec3 p) {
  const double across = std::sqrt(p.x * p.x + p.y * p.y) - RING_RADIUS;
  return std::sqrt(across * across + p.z * p.z) - TUBE_RADIUS;
}

// One ray's result: whether it met the ring, and the shade (0 to 1) and segment where it did.
struct RayHit {
  bool hit;
  double shade;
  int32_t segment;
};

// Casts the ray through screen point (sx, sy), relative to the frame's centre, into the ring
// oriented by pose (screen x right, y down, z away from the viewer), and shades the point it meets.
RayHit cast_ray(const Mat3& pose, double sx, double sy) {
  RayHit result{false, 0.0, 0};
  const double reach2 = OUTER_RADIUS * OUTER_RADIUS - sx * sx - sy * sy;
  if (reach2 <= 0.0) return result;
  const double reach = std::sqrt(reach2);
  const Vec3 origin = apply_inverse(pose, Vec3{sx, sy, 0.0});
  const Vec3 direction = apply_inverse(pose, Vec3{0.0, 0.0, 1.0});
  double t = -reach;
  Vec3 p{};
  bool met = false;
  for (int step = 0; step < 400 && t <= reach; ++step) {
    p = add(origin, scale(direction, t));
    const double d = ring_distance(p);
    if (d < 1e-5) {
      met = true;
      break;
    }
    t += d;
  }
  if (!met) return result;

  // Surface normal: away from the nearest point of the tube's centre circle.
  const double around = std::sqrt(p.x * p.x + p.y * p.y);
  const Vec3 centre{p.x / around * RING_RADIUS, p.y / around * RING_RADIUS, 0.0};
  const Vec3 normal = apply(pose, normalized(add(p, scale(centre, -1.0))));
  const Vec3 light = normalized(Vec3{-0.55, -0.7, -0.6});
  const Vec3 viewer{0.0, 0.0, -1.0};
  const Vec3 halfway = normalized(add(light, viewer));
  const double diffuse = std::fmax(0.0, dot(normal, light));
  const double specular = std::pow(std::fmax(0.0, dot(normal, halfway)), 36.0);
  // A little light bounced from below keeps the shadowed side from going flat.
  const double bounce = 0.12 * std::fmax(0.0, -normal.y);
  double shade = 0.10 + 0.66 * diffuse + bounce + 0.5 * specular;

  const double angle = std::atan2(p.y, p.x) + PI;
  const double position = angle / (2.0 * PI / SEGMENTS);
  const int32_t segment = static_cast<int32_t>(std::floor(position)) % SEGMENTS;
  // A dark seam between segments.
  const double into = position - std::floor(position);
  if (into < 0.06 || into > 0.94) shade *= 0.55;
  result.hit = true;
  result.shade = std::fmin(1.0, shade);
  result.segment = segment;
  return result;
}

// Bytes of the picture's sprite; the pictures here are at most FIT_CAPACITY pixels, so it fits 32 bits.
int32_t sprite_bytes(const uint8_t* pixels, int32_t width, int32_t height) {
  return static_cast<int32_t>(measure_sprite(pixels, static_cast<uint16_t>(width), static_cast<uint32_t>(height)));
}

// Whether pixel (x, y) of the picture is opaque; outside the picture counts as transparent.
bool opaque_at(const uint8_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  return pixels[y * width + x] != TRANSPARENT_INDEX;
}

// Opaque pixels around (x, y): the four edge neighbours count twice, the corners once.
int32_t neighbour_weight(const uint8_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y) {
  int32_t weight = 0;
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      if (opaque_at(pixels, width, height, x + dx, y + dy)) weight += (dx == 0 || dy == 0) ? 2 : 1;
    }
  return weight;
}

// A fixed scatter of the picture's positions, so that equal candidates are not taken row by row.
int32_t scatter_key(int32_t x, int32_t y) { return (x * 37 + y * 71 + (x * y) % 13) % 101; }

// Whether a pixel next to (x, y), or (x, y) itself, was changed by the fitting already.
bool near_change(const uint8_t* changed, int32_t width, int32_t height, int32_t x, int32_t y) {
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx) {
      const int32_t nx = x + dx, ny = y + dy;
      if (nx >= 0 && ny >= 0 && nx < width && ny < height && changed[ny * width + nx]) return true;
    }
  return false;
}

// A candidate's rank: away from earlier changes first, then by rim weight (higher wins), then the scatter.
int32_t candidate_rank(bool near, int32_t weight, int32_t key) { return (near ? 0 : 1 << 16) + (weight << 8) + key; }

// Extends one run by a pixel where that adds exactly one byte, preferring gaps in the rim away
// from earlier changes; marks the pixel in changed.
bool add_rim_pixel(uint8_t* pixels, uint8_t* changed, int32_t width, int32_t height) {
  int32_t best = -1, best_rank = -1;
  uint8_t best_colour = 0;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      if (opaque_at(pixels, width, height, x, y)) continue;
      const bool left = opaque_at(pixels, width, height, x - 1, y);
      const bool right = opaque_at(pixels, width, height, x + 1, y);
      // Exactly one opaque side: the pixel lengthens that run without joining it to another.
      if (left == right) continue;
      const int32_t rank = candidate_rank(near_change(changed, width, height, x, y),
                                          neighbour_weight(pixels, width, height, x, y), scatter_key(x, y));
      if (rank > best_rank) {
        best = y * width + x;
        best_rank = rank;
        best_colour = pixels[y * width + (left ? x - 1 : x + 1)];
      }
    }
  if (best < 0) return false;
  pixels[best] = best_colour;
  changed[best] = 1;
  return true;
}

// Shortens one run of two or more pixels by its end pixel, one byte less, preferring pixels that
// stick out away from earlier changes; marks the pixel in changed.
bool remove_rim_pixel(uint8_t* pixels, uint8_t* changed, int32_t width, int32_t height) {
  int32_t best = -1, best_rank = -1;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      if (!opaque_at(pixels, width, height, x, y)) continue;
      const bool left = opaque_at(pixels, width, height, x - 1, y);
      const bool right = opaque_at(pixels, width, height, x + 1, y);
      // Exactly one opaque side: the pixel ends a run of at least two, which stays a run.
      if (left == right) continue;
      const int32_t rank = candidate_rank(near_change(changed, width, height, x, y),
                                          12 - neighbour_weight(pixels, width, height, x, y), scatter_key(x, y));
      if (rank > best_rank) {
        best = y * width + x;
        best_rank = rank;
      }
    }
  if (best < 0) return false;
  pixels[best] = TRANSPARENT_INDEX;
  changed[best] = 1;
  return true;
}

// The pose of frame k at the given tilt: the lean turns once round the screen over the ten
// frames while the ring slowly turns on its axis, by one pair of segments per cycle.
RingPose frame_pose(int32_t frame, double tilt) {
  const double azimuth = 36.0 * frame + 20.0;
  const double pair_turn = 2.0 * 360.0 / SEGMENTS;
  return RingPose{tilt, azimuth, -azimuth + pair_turn * frame / FRAME_COUNT};
}

// Size of frame k's sprite when drawn at tilt, the picture left as drawn.
int32_t size_at_tilt(int32_t frame, double tilt, FramePicture* picture) {
  render_ring(frame_pose(frame, tilt), picture);
  return sprite_bytes(picture->pixels, FRAME_WIDTH, FRAME_HEIGHT);
}

// Red, green and blue, 0 to 1 each.
struct Colour {
  double r, g, b;
};

// Stores colour c as a 6-bit entry.
void put_colour(uint8_t* entry, Colour c) {
  entry[0] = static_cast<uint8_t>(std::lround(c.r * 63.0));
  entry[1] = static_cast<uint8_t>(std::lround(c.g * 63.0));
  entry[2] = static_cast<uint8_t>(std::lround(c.b * 63.0));
}

// Stores shade t (0 to 1) of a ramp that darkens base towards black and lights it towards white.
void put_ramp_shade(uint8_t* entry, Colour base, double t, double white_share) {
  Colour c{};
  const double knee = 0.72;
  if (t < knee) {
    const double f = 0.06 + 0.94 * t / knee;
    c = {base.r * f, base.g * f, base.b * f};
  } else {
    const double f = (t - knee) / (1.0 - knee) * white_share;
    c = {base.r + (1.0 - base.r) * f, base.g + (1.0 - base.g) * f, base.b + (1.0 - base.b) * f};
  }
  put_colour(entry, c);
}

// Mixes a and b, f of the way from a to b.
Colour mix(Colour a, Colour b, double f) {
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

}  // namespace

// Draws the shaded ring at pose, 3 × 3 rays a pixel, uncovered pixels transparent.
void render_ring(const RingPose& pose, FramePicture* picture) {
  const Mat3 orientation = mul(mul(rotation_z(pose.azimuth), rotation_x(pose.tilt)), rotation_z(pose.spin));
  for (int32_t y = 0; y < FRAME_HEIGHT; ++y)
    for (int32_t x = 0; x < FRAME_WIDTH; ++x) {
      int32_t covered = 0;
      double shade = 0.0;
      int32_t gold_votes = 0;
      for (int32_t j = 0; j < SUBSAMPLES; ++j)
        for (int32_t i = 0; i < SUBSAMPLES; ++i) {
          const double sx = x + (i + 0.5) / SUBSAMPLES - FRAME_WIDTH / 2.0;
          const double sy = y + (j + 0.5) / SUBSAMPLES - FRAME_HEIGHT / 2.0;
          const RayHit hit = cast_ray(orientation, sx, sy);
          if (!hit.hit) continue;
          ++covered;
          shade += hit.shade;
          if (hit.segment % 2 == 0) ++gold_votes;
        }
      uint8_t index = TRANSPARENT_INDEX;
      if (covered >= COVER_NEEDED) {
        const int32_t first = 2 * gold_votes >= covered ? RING_GOLD_FIRST : RING_RED_FIRST;
        index = static_cast<uint8_t>(first + std::lround(shade / covered * (RAMP_LENGTH - 1)));
      }
      picture->pixels[y * FRAME_WIDTH + x] = index;
    }
}

// Adds or removes rim pixels, one byte each, until the sprite is target bytes.
bool fit_sprite_size(uint8_t* pixels, int32_t width, int32_t height, int32_t target, int32_t* added, int32_t* removed) {
  static uint8_t changed[FIT_CAPACITY];
  *added = 0;
  *removed = 0;
  if (width <= 0 || height <= 0 || width * height > FIT_CAPACITY) return false;
  for (int32_t i = 0; i < width * height; ++i) changed[i] = 0;
  for (int32_t step = 0; step < FIT_CAPACITY; ++step) {
    const int32_t size = sprite_bytes(pixels, width, height);
    if (size == target) return true;
    if (size < target) {
      if (!add_rim_pixel(pixels, changed, width, height)) return false;
      ++*added;
    } else {
      if (!remove_rim_pixel(pixels, changed, width, height)) return false;
      ++*removed;
    }
  }
  return false;
}

// Paints frame k: searches the tilt whose drawing comes nearest the slot's size, then trims the rim.
FrameFit paint_ring_frame(int32_t frame, FramePicture* picture) {
  int32_t offset = 0;
  int32_t target = 0;
  frame_slot(frame, &offset, &target);
  // A steeper lean shows less of the ring; keep an interval whose upright end is at least the
  // target and whose steep end is below it, and halve it.
  double upright = 0.0, steep = MAX_TILT;
  for (int32_t step = 0; step < TILT_STEPS; ++step) {
    const double middle = (upright + steep) / 2.0;
    if (size_at_tilt(frame, middle, picture) >= target)
      upright = middle;
    else
      steep = middle;
  }
  const int32_t upright_size = size_at_tilt(frame, upright, picture);
  const int32_t steep_size = size_at_tilt(frame, steep, picture);
  const double tilt = (upright_size - target <= target - steep_size) ? upright : steep;

  FrameFit fit{};
  fit.pose = frame_pose(frame, tilt);
  fit.drawn_size = size_at_tilt(frame, tilt, picture);
  fit.fitted = fit_sprite_size(picture->pixels, FRAME_WIDTH, FRAME_HEIGHT, target, &fit.pixels_added, &fit.pixels_removed);
  return fit;
}

// Fills the palette: background ramps, ring ramps, greys, and a marker colour at TRANSPARENT_INDEX.
void make_palette(uint8_t palette[PALETTE_SIZE]) {
  for (int32_t i = 0; i < RAMP_LENGTH; ++i) {
    const double f = static_cast<double>(i) / (RAMP_LENGTH - 1);
    // The background's ramps run from deep indigo at the top left to slate teal at the bottom right.
    const Colour dark = mix(Colour{0.10, 0.08, 0.24}, Colour{0.08, 0.22, 0.28}, f);
    const Colour light = mix(Colour{0.20, 0.18, 0.38}, Colour{0.17, 0.36, 0.42}, f);
    const Colour line = mix(Colour{0.36, 0.34, 0.58}, Colour{0.32, 0.56, 0.62}, f);
    put_colour(palette + 3 * (BACK_DARK_FIRST + i), dark);
    put_colour(palette + 3 * (BACK_LIGHT_FIRST + i), light);
    put_colour(palette + 3 * (BACK_LINE_FIRST + i), line);
    put_ramp_shade(palette + 3 * (RING_GOLD_FIRST + i), Colour{0.98, 0.70, 0.16}, f, 0.85);
    put_ramp_shade(palette + 3 * (RING_RED_FIRST + i), Colour{0.86, 0.14, 0.22}, f, 0.80);
  }
  for (int32_t i = GREY_FIRST; i < TRANSPARENT_INDEX; ++i) {
    const double f = static_cast<double>(i - GREY_FIRST) / (TRANSPARENT_INDEX - 1 - GREY_FIRST);
    put_colour(palette + 3 * i, Colour{f, f, f});
  }
  // TRANSPARENT_INDEX is never drawn by a sprite; a vivid magenta makes it stand out wherever it shows.
  put_colour(palette + 3 * TRANSPARENT_INDEX, Colour{1.0, 0.0, 1.0});
}

// Fills the background: squares of two shades along a diagonal gradient, crossed by grid lines.
void make_background(uint8_t background[BACKGROUND_SIZE]) {
  for (int32_t y = 0; y < SCREEN_HEIGHT; ++y)
    for (int32_t x = 0; x < SCREEN_WIDTH; ++x) {
      const int32_t shade = (x + y) * (RAMP_LENGTH - 1) / (SCREEN_WIDTH - 1 + SCREEN_HEIGHT - 1);
      const bool light = ((x / CHECKER_SIZE) + (y / CHECKER_SIZE)) % 2 == 0;
      const bool on_line = x % LINE_PITCH == 0 || y % LINE_PITCH == 0;
      int32_t first = light ? BACK_LIGHT_FIRST : BACK_DARK_FIRST;
      if (on_line) first = BACK_LINE_FIRST;
      background[y * SCREEN_WIDTH + x] = static_cast<uint8_t>(first + shade);
    }
}
