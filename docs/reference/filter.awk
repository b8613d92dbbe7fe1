# Doxygen input filter: the headers' plain "//" comments become documentation, without the
# headers having to be written for Doxygen. Called as: awk -v group=<layer> -f filter.awk <file>
#
# - the comment block that opens a file (after #pragma once) describes the file;
# - a block of whole-line "//" comments documents what follows it;
# - everything in the file joins the reference group of its layer.
# RTF control words and mail addresses in comments are text, not Doxygen commands.
function escape(s) {
    gsub(/\\/, "\\\\\\\\", s)
    gsub(/@/, "\\\\@", s)
    return s
}
BEGIN { opening = 1; infile = 0; open = 0 }
{
    line = $0
    if (opening) {
        if (line ~ /^#pragma once/ || line ~ /^[ \t]*$/) { print line; next }
        if (line ~ /^\/\/ ?/) {
            if (!infile) { print "/// @file"; infile = 1 }
            sub(/^\/\/ ?/, "///  ", line)
            print escape(line)
            next
        }
        opening = 0
    }
    # The group opens inside each namespace block: Doxygen puts what a group wraps from outside
    # a namespace into the namespace only.
    if (line ~ /^}[ \t]*\/\/[ \t]*namespace/ && open) { print "/** @} */"; open = 0 }
    if (line ~ /^[ \t]*\/\/ / || line ~ /^[ \t]*\/\/$/) {
        sub(/\/\//, "///", line)
        # A comment about the code's layout, not the code ("--- Buffers ---"), stays plain.
        if (line ~ /^[ \t]*\/\/\/ *---/) sub(/\/\/\//, "//", line)
        else line = escape(line)
    }
    print line
    if (line ~ /^namespace [A-Za-z_:]+[ \t]*{[ \t]*$/ && !open) {
        printf "/** @addtogroup %s\n * @{ */\n", group
        open = 1
    }
}
END { if (open) print "/** @} */" }
