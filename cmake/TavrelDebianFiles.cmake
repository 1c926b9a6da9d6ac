# The Debian package's changelog and copyright file, written at configure time from what the
# program ships: the change log it shows, its licence agreement and the licence files of the fonts.

# Text indented by one space, an empty line as " .": the continuation form of a Debian field.
function(tavrel_debian_block text out)
    string(REGEX REPLACE "\n+$" "" text "${text}")
    string(REPLACE "\n" "\n " text " ${text}")
    string(REGEX REPLACE "\n +\n" "\n .\n" text "${text}")
    string(REGEX REPLACE "\n +\n" "\n .\n" text "${text}")
    string(REGEX REPLACE "\n +$" "" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# One entry for this version, its items the "What's new" list of the program's own change log.
function(tavrel_write_debian_changelog output)
    file(STRINGS ${PROJECT_SOURCE_DIR}/assets/change_log/latest.md lines REGEX "^- ")
    set(items "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^- " "  * " line "${line}")
        string(APPEND items "${line}\n")
    endforeach()
    # SOURCE_DATE_EPOCH, when set, makes the date that of the release.
    string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    file(WRITE ${output} "tavrel-orvant (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
        "${items}\n -- ${TAVREL_PACKAGE_MAINTAINER}  ${date}\n")
endfunction()

# The licence a font's licence file is under, by its text.
function(tavrel_licence_name file out)
    file(READ ${file} text)
    if(text MATCHES "SIL Open Font License,? Version 1\\.1")
        set(${out} OFL-1.1 PARENT_SCOPE)
    elseif(text MATCHES "Apache License,? Version 2\\.0")
        set(${out} Apache-2.0 PARENT_SCOPE)
    elseif(text MATCHES "Ubuntu Font Licence")
        set(${out} UFL-1.0 PARENT_SCOPE)
    else()
        get_filename_component(name ${file} NAME_WE)
        set(${out} "${name}" PARENT_SCOPE)
    endif()
endfunction()

# Machine-readable (DEP-5): the program under its licence agreement, each vendored font under the
# licence file beside it (every OFL/LICENSE/COPYING file below assets/fonts), and the icon fonts
# whose glyph tables the program carries.
function(tavrel_write_debian_copyright output)
    set(source ${PROJECT_SOURCE_DIR})
    file(READ ${source}/assets/legal/eula_v1.md eula)
    tavrel_debian_block("${eula}" eula)
    set(format https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/)
    string(CONCAT text "Format: ${format}\n"
        "Upstream-Name: Tavrel Orvant\n"
        "Upstream-Contact: ${TAVREL_PACKAGE_MAINTAINER}\n\n"
        "Files: *\n"
        "Copyright: 2026 Tavrel Orvant\n"
        "License: Tavrel-Orvant-EULA\n\n")

    set(licences "")
    file(GLOB_RECURSE licence_files LIST_DIRECTORIES false RELATIVE ${source}
        CONFIGURE_DEPENDS
        ${source}/assets/fonts/*OFL* ${source}/assets/fonts/*LICEN[CS]E*
        ${source}/assets/fonts/*COPYING*)
    list(SORT licence_files)
    # "Lobster-OFL.txt" covers the files Lobster*; a plain "OFL.txt" the fonts of its folder that
    # no named licence file covers.
    set(stems "")
    foreach(licence_file IN LISTS licence_files)
        get_filename_component(stem ${licence_file} NAME_WE)
        string(REGEX REPLACE "[-_.]?(OFL|LICEN[CS]E|COPYING).*$" "" stem "${stem}")
        list(APPEND stems "${stem}")
    endforeach()
    foreach(licence_file IN LISTS licence_files)
        get_filename_component(folder ${licence_file} DIRECTORY)
        get_filename_component(stem ${licence_file} NAME_WE)
        string(REGEX REPLACE "[-_.]?(OFL|LICEN[CS]E|COPYING).*$" "" stem "${stem}")
        if(NOT stem STREQUAL "")
            set(files "${folder}/${stem}*")
        else()
            file(GLOB fonts RELATIVE ${source} ${source}/${folder}/*.ttf ${source}/${folder}/*.otf)
            foreach(other IN LISTS stems)
                if(NOT other STREQUAL "")
                    list(FILTER fonts EXCLUDE REGEX "^${folder}/${other}")
                endif()
            endforeach()
            list(SORT fonts)
            list(JOIN fonts "\n " files)
            if(files STREQUAL "")
                continue()
            endif()
        endif()
        file(STRINGS ${source}/${licence_file} holders REGEX "^Copyright *(\\(c\\)|©)? *[0-9]")
        if(NOT holders)
            set(holders "the authors named in ${licence_file}")
        endif()
        set(copyright "")
        foreach(holder IN LISTS holders)
            string(STRIP "${holder}" holder)
            string(REGEX REPLACE "^Copyright *(\\(c\\)|©)? *" "" holder "${holder}")
            string(APPEND copyright " ${holder}\n")
        endforeach()
        string(STRIP "${copyright}" copyright)
        tavrel_licence_name(${source}/${licence_file} licence)
        string(APPEND text "Files: ${files}\nCopyright: ${copyright}\nLicense: ${licence}\n\n")
        # Debian has the Apache licence among its common licences: it is referred to, not copied.
        if(NOT licence IN_LIST licences AND NOT licence STREQUAL "Apache-2.0")
            list(APPEND licences ${licence})
            file(READ ${source}/${licence_file} licence_text)
            tavrel_debian_block("${licence_text}" licence_text)
            set(licence_text_${licence} "${licence_text}")
        endif()
    endforeach()

    string(APPEND text
        "Files: core/theme/icons.cpp core/rendering/material_icons.cpp\n"
        "Copyright: 2014-2020 Material Design Authors (Google)\n"
        " 2014 Austin Andrews (http://materialdesignicons.com/)\n"
        " 2014 Google (http://www.google.com/design/)\n"
        "License: Apache-2.0 and OFL-1.1\n"
        "Comment: The code points of the Material Icons font (Apache-2.0) and of the Material\n"
        " Design Icons font (OFL-1.1; its icons are CC BY 4.0), which the program draws from the\n"
        " fonts-material-design-icons-iconfont and fonts-materialdesignicons-webfont packages.\n\n")

    string(APPEND text "License: Tavrel-Orvant-EULA\n${eula}\n")
    if(NOT "Apache-2.0" IN_LIST licences)
        list(APPEND licences Apache-2.0)
        string(CONCAT licence_text_Apache-2.0 " On Debian systems, the full text of the Apache "
            "License, Version 2.0\n is in /usr/share/common-licenses/Apache-2.0.")
    endif()
    if(NOT "OFL-1.1" IN_LIST licences)
        list(APPEND licences OFL-1.1)
        string(CONCAT licence_text_OFL-1.1 " The SIL Open Font License, Version 1.1; its text "
            "is in\n /usr/share/doc/fonts-materialdesignicons-webfont/copyright.")
    endif()
    foreach(licence IN LISTS licences)
        string(APPEND text "\nLicense: ${licence}\n${licence_text_${licence}}\n")
    endforeach()
    file(WRITE ${output} "${text}")
endfunction()
