// The window icon's PNG file, carried in the program's read-only data; the path is from the checkout root.
    .section .rodata.pelto_icon, "a"
    .balign 16
    .globl pelto_window_icon_start
    .globl pelto_window_icon_end
pelto_window_icon_start:
    .incbin "data/icons/pelto-icon.png"
pelto_window_icon_end:
    .section .note.GNU-stack, "", @progbits
