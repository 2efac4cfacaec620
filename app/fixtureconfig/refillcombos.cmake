# Rewrites a form header made by uic so that the text step empties each combo
# box and adds its items afresh, which returns the box to its first item.
# uic of Qt 5 adds blank items once in setupUi and only renames them in
# retranslateUi, which keeps whatever item was current.
#
# cmake -DINPUT=<uic output> -DOUTPUT=<header> -P refillcombos.cmake
file(READ "${INPUT}" form)
# The blank items of setupUi: retranslateUi, which setupUi calls, adds them.
string(REGEX REPLACE "\n *[A-Za-z0-9_]+->addItem\\(QString\\(\\)\\);" "" form "${form}")
string(REGEX REPLACE "\n( *)([A-Za-z0-9_]+)->setItemText\\(0, " "\n\\1\\2->clear();\n\\1\\2->addItem(" form "${form}")
string(REGEX REPLACE "\n( *)([A-Za-z0-9_]+)->setItemText\\([0-9]+, " "\n\\1\\2->addItem(" form "${form}")
if(form MATCHES "setItemText|addItem\\(QString\\(\\)\\)")
    message(FATAL_ERROR "refillcombos: unexpected uic output in ${INPUT}")
endif()
file(WRITE "${OUTPUT}" "${form}")
