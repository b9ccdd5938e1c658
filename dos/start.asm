; The start-up of a DOS program: from DOS's real-mode entry into 32-bit protected mode at ring 0, the
; gate back to real mode for interrupts and far calls, and the CPU-fault handlers.
;
; Every address here is an offset from program_base: the code and data descriptors are based there.

CODE32 equ 0x08
DATA32 equ 0x10
CODE16 equ 0x18
DATA16 equ 0x20
EXIT_REFUSED equ 3          ; the status of a program the machine cannot run, or that faulted

extern dos_start, dos_fault, dos_program_name, dos_exit
extern dos_real_stack, dos_real_stack_top, dos_bss_start, dos_bss_end, dos_fault_stack_top
extern dos_stack_top, dos_program_end
global dos_entry, dos_real_gate, program_base, break_pressed, dos_xms_entry

section .text16 progbits alloc exec write align=16

; --- Data the real-mode code reaches through CS (it lies in the first 64 KB) ---------------------------
align 8
gdt:        dq 0
            dw 0xFFFF, 0, 0x9A00, 0x00CF    ; 32-bit code, 4 GB
            dw 0xFFFF, 0, 0x9200, 0x00CF    ; 32-bit data, 4 GB
            dw 0xFFFF, 0, 0x9A00, 0x0000    ; 16-bit code, 64 KB, for the way back
            dw 0xFFFF, 0, 0x9200, 0x0000    ; 16-bit data, 64 KB: real-mode limits in every segment
gdt_end:
gdtr:       dw gdt_end - gdt - 1
            dd 0
idtr:       dw 32 * 8 - 1
            dd 0
real_idtr:  dw 0x3FF
            dd 0
align 8
idt:        times 32 dq 0

program_base:    dd 0
load_segment:    dw 0
psp_segment:     dw 0
real_ss:         dw 0
real_sp:         dw 0
dos_xms_entry:   dd 0               ; the XMS driver's entry (segment:offset), 0 without one
break_pressed:   db 0
in_fault:        db 0

; The gate's record: RealRegisters' layout (7 doublewords, ds, es, flags, padding).
gate_block:
gate_eax:   dd 0
gate_ebx:   dd 0
gate_ecx:   dd 0
gate_edx:   dd 0
gate_esi:   dd 0
gate_edi:   dd 0
gate_ebp:   dd 0
gate_ds:    dw 0
gate_es:    dw 0
gate_flags: dw 0
            dw 0
GATE_DWORDS equ ($ - gate_block) / 4
gate_target:      dd 0              ; segment:offset called, or the vector
gate_interrupt:   db 0
gate_registers:   dd 0
gate_esp:         dd 0
gate_far:         dd 0
real_entry:       dw dos_real_gate.real, 0   ; the gate's way into real mode: offset, load segment

msg_no_386:   db ": needs a 386 or later", 13, 10, 0
msg_v86:      db ": the CPU is in virtual-8086 mode (EMM386 or a Windows DOS box); start it from plain DOS", 13, 10, 0
msg_memory:   db ": not enough conventional memory", 13, 10, 0
msg_a20:      db ": cannot enable the A20 line", 13, 10, 0
crlf:         db 13, 10, 0

; --- Real-mode entry (8086 instructions only until the CPU is known) ---------------------------------
bits 16
dos_entry:
    mov ax, cs
    mov ds, ax
    mov [psp_segment], es
    mov [load_segment], ax
    mov [real_entry + 2], ax
    ; An 8086 keeps flags 12-15 set, a 286 in real mode keeps them clear.
    pushf
    pop cx
    mov ax, cx
    and ax, 0x0FFF
    push ax
    popf
    pushf
    pop ax
    and ax, 0xF000
    cmp ax, 0xF000
    je .no_386
    mov ax, cx
    or ax, 0xF000
    push ax
    popf
    pushf
    pop ax
    test ax, 0xF000
    jz .no_386
    push cx
    popf
    ; Protected mode already (PE set) means a virtual-8086 monitor owns the machine.
    smsw ax
    test al, 1
    jnz .v86

    ; 386 from here on.
    xor eax, eax
    mov ax, cs
    shl eax, 4
    mov [program_base], eax
    mov eax, dos_real_stack
    shr eax, 4
    add ax, [load_segment]
    mov [real_ss], ax
    mov eax, dos_real_stack_top
    sub eax, dos_real_stack
    mov [real_sp], ax

    ; The memory block: PSP, then the whole program, heap included.
    mov ebx, dos_program_end + 15
    shr ebx, 4
    add ebx, 0x10
    cmp ebx, 0xFFFF
    ja .no_memory
    mov es, [psp_segment]
    mov ah, 0x4A
    int 0x21
    jc .no_memory

    ; Ctrl-C and Ctrl-Break only set break_pressed (DOS restores the vector from the PSP at the end).
    mov ax, 0x2523
    mov dx, break_handler
    int 0x21

    call enable_a20
    jc .no_a20

    ; Descriptors and tables based at the program.
    mov eax, [program_base]
    mov bx, gdt + 8
.bases:
    mov [bx + 2], ax
    ror eax, 16
    mov [bx + 4], al
    mov [bx + 7], ah
    ror eax, 16
    add bx, 8
    cmp bx, gdt_end
    jb .bases
    mov eax, [program_base]
    add eax, gdt
    mov [gdtr + 2], eax
    mov eax, [program_base]
    add eax, idt
    mov [idtr + 2], eax
    ; The fault gates: 32-bit interrupt gates to the stubs.
    xor si, si
    mov di, idt
.gates:
    mov eax, [fault_stubs + si]
    mov [di], ax
    mov word [di + 2], CODE32
    mov word [di + 4], 0x8E00
    shr eax, 16
    mov [di + 6], ax
    add si, 4
    add di, 8
    cmp di, idt + 32 * 8
    jb .gates

    cli
    lgdt [gdtr]
    mov eax, cr0
    or al, 1
    mov cr0, eax
    jmp dword CODE32:protected_start

.no_386:
    mov dx, msg_no_386
    jmp refuse
.v86:
    mov dx, msg_v86
    jmp refuse
.no_memory:
    mov dx, msg_memory
    jmp refuse
.no_a20:
    mov dx, msg_a20
    jmp refuse

; Writes the program's name and the message at DS:DX to standard error, then ends with EXIT_REFUSED.
refuse:
    push dx
    mov dx, dos_program_name
    call write_text
    pop dx
    call write_text
    mov ax, 0x4C00 | EXIT_REFUSED
    int 0x21

; Writes the zero-ended text at DS:DX to handle 2.
write_text:
    mov si, dx
    xor cx, cx
.length:
    cmp byte [si], 0
    je .write
    inc si
    inc cx
    jmp .length
.write:
    mov ah, 0x40
    mov bx, 2
    int 0x21
    ret

; Turns on A20 through the XMS driver when there is one, else the BIOS, else port 92h; carry when off.
enable_a20:
    mov ax, 0x4300
    int 0x2F
    cmp al, 0x80
    jne .no_xms
    mov ax, 0x4310
    int 0x2F
    mov [dos_xms_entry], bx
    mov [dos_xms_entry + 2], es
    mov ah, 0x05                    ; local enable
    call far [dos_xms_entry]
    jmp .check
.no_xms:
    call a20_on
    jnc .done
    mov ax, 0x2401
    int 0x15
    call a20_on
    jnc .done
    in al, 0x92
    or al, 2
    and al, 0xFE
    out 0x92, al
.check:
    mov cx, 0x100
.wait:
    call a20_on
    jnc .done
    loop .wait
    stc
.done:
    ret

; Clears carry when A20 is on: 0000:0500 and FFFF:0510 are different bytes.
a20_on:
    push ds
    push es
    xor ax, ax
    mov ds, ax
    dec ax
    mov es, ax
    mov al, [0x500]
    mov ah, al
    not ah
    xchg ah, [es:0x510]
    cmp al, [0x500]
    mov [es:0x510], ah
    pop es
    pop ds
    clc
    je .on
    stc
.on:
    ret

; int 23h: Ctrl-C or Ctrl-Break during a DOS call. The program goes on; it looks at break_pressed.
break_handler:
    mov byte [cs:break_pressed], 1
    iret

; --- Protected mode ----------------------------------------------------------------------------------
bits 32
protected_start:
    mov ax, DATA32
    mov ds, ax
    mov es, ax
    mov fs, ax
    mov gs, ax
    mov ss, ax
    mov esp, dos_stack_top
    cld
    mov edi, dos_bss_start
    mov ecx, dos_bss_end
    sub ecx, edi
    xor eax, eax
    rep stosb
    lidt [idtr]
    call dos_start
    push eax
    call dos_exit

; void dos_real_gate(RealRegisters* registers, uint32_t target, uint32_t interrupt): runs `int target`
; (interrupt != 0) or a far call to target (segment:offset) in real mode, interrupts on.
dos_real_gate:
    push ebp
    push ebx
    push esi
    push edi
    mov esi, [esp + 20]
    mov [gate_registers], esi
    mov eax, [esp + 24]
    mov [gate_target], eax
    mov eax, [esp + 28]
    mov [gate_interrupt], al
    mov edi, gate_block
    mov ecx, GATE_DWORDS
    rep movsd
    mov [gate_esp], esp
    jmp CODE16:.gate16
bits 16
.gate16:
    mov ax, DATA16
    mov ds, ax
    mov es, ax
    mov fs, ax
    mov gs, ax
    mov ss, ax
    lidt [real_idtr]
    mov eax, cr0
    and al, 0xFE
    mov cr0, eax
    ; Nothing may be pushed until the real-mode stack is loaded: SP is still the low half of the
    ; program's ESP, an address inside its data.
    jmp far [real_entry]
.real:
    mov ax, cs
    mov ds, ax
    mov ss, [real_ss]
    mov sp, [real_sp]
    mov eax, [gate_target]
    cmp byte [gate_interrupt], 0
    je .target
    xor bx, bx
    mov es, bx
    movzx bx, al
    shl bx, 2
    mov eax, [es:bx]
.target:
    mov [gate_far], eax
    mov ax, [gate_es]
    test ax, ax
    jnz .es
    mov ax, cs
.es:
    mov es, ax
    mov ax, [gate_ds]
    test ax, ax
    jnz .ds
    mov ax, cs
.ds:
    push ax
    mov eax, [gate_eax]
    mov ebx, [gate_ebx]
    mov ecx, [gate_ecx]
    mov edx, [gate_edx]
    mov esi, [gate_esi]
    mov edi, [gate_edi]
    mov ebp, [gate_ebp]
    pop ds
    cmp byte [cs:gate_interrupt], 0
    je .far_call
    sti
    pushf                           ; an interrupt's frame: flags with IF on, entered with IF off
    cli
    call far [cs:gate_far]
    jmp .returned
.far_call:
    sti
    call far [cs:gate_far]
.returned:
    pushf
    cli
    mov [cs:gate_eax], eax
    mov [cs:gate_ebx], ebx
    mov [cs:gate_ecx], ecx
    mov [cs:gate_edx], edx
    mov [cs:gate_esi], esi
    mov [cs:gate_edi], edi
    mov [cs:gate_ebp], ebp
    mov [cs:gate_ds], ds
    mov [cs:gate_es], es
    pop word [cs:gate_flags]
    mov ax, cs
    mov ds, ax
    lgdt [gdtr]
    mov eax, cr0
    or al, 1
    mov cr0, eax
    jmp dword CODE32:.back
bits 32
.back:
    mov ax, DATA32
    mov ds, ax
    mov es, ax
    mov fs, ax
    mov gs, ax
    mov ss, ax
    mov esp, [gate_esp]
    lidt [idtr]
    cld
    mov esi, gate_block
    mov edi, [gate_registers]
    mov ecx, GATE_DWORDS
    rep movsd
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret

; CPU faults 0-31: each stub leaves (vector, error code or 0) over the faulting EIP.
%assign vector 0
%rep 32
fault_stub_%[vector]:
  %if vector = 8 || (vector >= 10 && vector <= 14) || vector = 17 || vector = 21 || vector = 29 || vector = 30
    push byte vector
  %else
    push byte 0
    push byte vector
  %endif
    jmp fault_common
  %assign vector vector + 1
%endrep

align 4
fault_stubs:
%assign vector 0
%rep 32
    dd fault_stub_%[vector]
  %assign vector vector + 1
%endrep

fault_common:
    mov ax, DATA32
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov eax, [esp]
    mov edx, [esp + 8]
    mov esp, dos_fault_stack_top
    cmp byte [in_fault], 0
    jne .again
    mov byte [in_fault], 1
    push edx
    push eax
    call dos_fault
.again:
    ; A fault while reporting one: end at once.
    push EXIT_REFUSED
    call dos_exit
