/* Links the compressed front-end bundle and the window's icons into the
   executable. The files are found on the assembler's include path: the
   icons as PNGs in the hicolor layout that the build renders them into. */
        .section .rodata
        .global zendula_bundle_blob
        .type zendula_bundle_blob, @object
        .balign 16
zendula_bundle_blob:
        .incbin "bundle.bin"
        .size zendula_bundle_blob, . - zendula_bundle_blob

        .macro window_icon size
        .global zendula_icon_\size
        .global zendula_icon_\size\()_end
        .balign 16
zendula_icon_\size:
        .incbin "\size\()x\size/apps/com.quillbrook.zendula.png"
zendula_icon_\size\()_end:
        .endm

        /* The sizes window managers and task switchers draw the icon at. */
        window_icon 16
        window_icon 32
        window_icon 48
        window_icon 64
        window_icon 128

        .section .note.GNU-stack,"",@progbits
