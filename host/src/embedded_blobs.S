/* Links the compressed front-end bundle and the raw window icon into the
   executable. The files are found on the assembler's include path. */
        .section .rodata
        .global zendula_bundle_blob
        .type zendula_bundle_blob, @object
        .balign 16
zendula_bundle_blob:
        .incbin "bundle.bin"
        .size zendula_bundle_blob, . - zendula_bundle_blob

        .global zendula_icon_rgba
        .global zendula_icon_rgba_end
        .balign 16
zendula_icon_rgba:
        .incbin "icon.rgba"
zendula_icon_rgba_end:

        .section .note.GNU-stack,"",@progbits
