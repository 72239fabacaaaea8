// The built-in font files, carried in the program's read-only data.
// pelto_builtin_font_table: for each file its start and end address, in the order of the C++ table.

#define FONT(sym, file) \
    .section .rodata.pelto_fonts, "a"; \
    .balign 16; \
    sym##_start:; \
    .incbin file; \
    sym##_end:

FONT(pelto_font_0, "data/fonts/Inter-Regular.ttf")
FONT(pelto_font_1, "data/fonts/Inter-Italic.ttf")
FONT(pelto_font_2, "data/fonts/Inter-SemiBold.ttf")
FONT(pelto_font_3, "data/fonts/Inter-Bold.ttf")
FONT(pelto_font_4, "data/fonts/Carlito-Regular.ttf")
FONT(pelto_font_5, "data/fonts/Carlito-Bold.ttf")
FONT(pelto_font_6, "data/fonts/Carlito-Italic.ttf")
FONT(pelto_font_7, "data/fonts/Carlito-BoldItalic.ttf")
FONT(pelto_font_8, "data/fonts/Caladea-Regular.ttf")
FONT(pelto_font_9, "data/fonts/Caladea-Bold.ttf")
FONT(pelto_font_10, "data/fonts/Caladea-Italic.ttf")
FONT(pelto_font_11, "data/fonts/Caladea-BoldItalic.ttf")
FONT(pelto_font_12, "data/fonts/LiberationSans-Regular.ttf")
FONT(pelto_font_13, "data/fonts/LiberationSans-Bold.ttf")
FONT(pelto_font_14, "data/fonts/LiberationSans-Italic.ttf")
FONT(pelto_font_15, "data/fonts/LiberationSans-BoldItalic.ttf")
FONT(pelto_font_16, "data/fonts/LiberationSerif-Regular.ttf")
FONT(pelto_font_17, "data/fonts/LiberationSerif-Bold.ttf")
FONT(pelto_font_18, "data/fonts/LiberationSerif-Italic.ttf")
FONT(pelto_font_19, "data/fonts/LiberationSerif-BoldItalic.ttf")
FONT(pelto_font_20, "data/fonts/LiberationMono-Regular.ttf")
FONT(pelto_font_21, "data/fonts/LiberationMono-Bold.ttf")
FONT(pelto_font_22, "data/fonts/LiberationMono-Italic.ttf")
FONT(pelto_font_23, "data/fonts/LiberationMono-BoldItalic.ttf")
FONT(pelto_font_24, "data/fonts/SourceSans3-Regular.ttf")
FONT(pelto_font_25, "data/fonts/SourceSans3-Italic.ttf")
FONT(pelto_font_26, "data/fonts/SourceSans3-Semibold.ttf")
FONT(pelto_font_27, "data/fonts/SourceSans3-Bold.ttf")
FONT(pelto_font_28, "data/fonts/SourceSerif4-Regular.ttf")
FONT(pelto_font_29, "data/fonts/SourceSerif4-Italic.ttf")
FONT(pelto_font_30, "data/fonts/SourceSerif4-Semibold.ttf")
FONT(pelto_font_31, "data/fonts/SourceSerif4-Bold.ttf")
FONT(pelto_font_32, "data/fonts/Montserrat-Variable.ttf")
FONT(pelto_font_33, "data/fonts/Montserrat-ItalicVariable.ttf")
FONT(pelto_font_34, "data/fonts/Lato-Regular.ttf")
FONT(pelto_font_35, "data/fonts/Lato-Bold.ttf")
FONT(pelto_font_36, "data/fonts/Lato-Italic.ttf")
FONT(pelto_font_37, "data/fonts/OpenSans-Variable.ttf")
FONT(pelto_font_38, "data/fonts/OpenSans-ItalicVariable.ttf")
FONT(pelto_font_39, "data/fonts/Roboto-Variable.ttf")
FONT(pelto_font_40, "data/fonts/Roboto-ItalicVariable.ttf")
FONT(pelto_font_41, "data/fonts/Merriweather-Regular.ttf")
FONT(pelto_font_42, "data/fonts/Merriweather-Bold.ttf")
FONT(pelto_font_43, "data/fonts/Merriweather-Italic.ttf")
FONT(pelto_font_44, "data/fonts/PlayfairDisplay-Variable.ttf")
FONT(pelto_font_45, "data/fonts/PlayfairDisplay-ItalicVariable.ttf")
FONT(pelto_font_46, "data/fonts/Poppins-Regular.ttf")
FONT(pelto_font_47, "data/fonts/Poppins-Bold.ttf")
FONT(pelto_font_48, "data/fonts/Poppins-Italic.ttf")
FONT(pelto_font_49, "data/fonts/NunitoSans-Variable.ttf")
FONT(pelto_font_50, "data/fonts/NunitoSans-ItalicVariable.ttf")
FONT(pelto_font_51, "data/fonts/ShipporiMincho-Regular.ttf")
FONT(pelto_font_52, "data/fonts/BIZUDPGothic-Regular.ttf")
FONT(pelto_font_53, "data/fonts/BIZUDPGothic-Bold.ttf")
FONT(pelto_font_54, "data/fonts/BIZUDMincho-Regular.ttf")
FONT(pelto_font_55, "data/fonts/NotoSansArabic-Variable.ttf")
FONT(pelto_font_56, "data/fonts/NotoSansGeorgian-Regular.ttf")

    .section .data.rel.ro, "aw"
    .balign 8
    .global pelto_builtin_font_table
pelto_builtin_font_table:
    .quad pelto_font_0_start, pelto_font_0_end
    .quad pelto_font_1_start, pelto_font_1_end
    .quad pelto_font_2_start, pelto_font_2_end
    .quad pelto_font_3_start, pelto_font_3_end
    .quad pelto_font_4_start, pelto_font_4_end
    .quad pelto_font_5_start, pelto_font_5_end
    .quad pelto_font_6_start, pelto_font_6_end
    .quad pelto_font_7_start, pelto_font_7_end
    .quad pelto_font_8_start, pelto_font_8_end
    .quad pelto_font_9_start, pelto_font_9_end
    .quad pelto_font_10_start, pelto_font_10_end
    .quad pelto_font_11_start, pelto_font_11_end
    .quad pelto_font_12_start, pelto_font_12_end
    .quad pelto_font_13_start, pelto_font_13_end
    .quad pelto_font_14_start, pelto_font_14_end
    .quad pelto_font_15_start, pelto_font_15_end
    .quad pelto_font_16_start, pelto_font_16_end
    .quad pelto_font_17_start, pelto_font_17_end
    .quad pelto_font_18_start, pelto_font_18_end
    .quad pelto_font_19_start, pelto_font_19_end
    .quad pelto_font_20_start, pelto_font_20_end
    .quad pelto_font_21_start, pelto_font_21_end
    .quad pelto_font_22_start, pelto_font_22_end
    .quad pelto_font_23_start, pelto_font_23_end
    .quad pelto_font_24_start, pelto_font_24_end
    .quad pelto_font_25_start, pelto_font_25_end
    .quad pelto_font_26_start, pelto_font_26_end
    .quad pelto_font_27_start, pelto_font_27_end
    .quad pelto_font_28_start, pelto_font_28_end
    .quad pelto_font_29_start, pelto_font_29_end
    .quad pelto_font_30_start, pelto_font_30_end
    .quad pelto_font_31_start, pelto_font_31_end
    .quad pelto_font_32_start, pelto_font_32_end
    .quad pelto_font_33_start, pelto_font_33_end
    .quad pelto_font_34_start, pelto_font_34_end
    .quad pelto_font_35_start, pelto_font_35_end
    .quad pelto_font_36_start, pelto_font_36_end
    .quad pelto_font_37_start, pelto_font_37_end
    .quad pelto_font_38_start, pelto_font_38_end
    .quad pelto_font_39_start, pelto_font_39_end
    .quad pelto_font_40_start, pelto_font_40_end
    .quad pelto_font_41_start, pelto_font_41_end
    .quad pelto_font_42_start, pelto_font_42_end
    .quad pelto_font_43_start, pelto_font_43_end
    .quad pelto_font_44_start, pelto_font_44_end
    .quad pelto_font_45_start, pelto_font_45_end
    .quad pelto_font_46_start, pelto_font_46_end
    .quad pelto_font_47_start, pelto_font_47_end
    .quad pelto_font_48_start, pelto_font_48_end
    .quad pelto_font_49_start, pelto_font_49_end
    .quad pelto_font_50_start, pelto_font_50_end
    .quad pelto_font_51_start, pelto_font_51_end
    .quad pelto_font_52_start, pelto_font_52_end
    .quad pelto_font_53_start, pelto_font_53_end
    .quad pelto_font_54_start, pelto_font_54_end
    .quad pelto_font_55_start, pelto_font_55_end
    .quad pelto_font_56_start, pelto_font_56_end

    .section .note.GNU-stack, "", @progbits
