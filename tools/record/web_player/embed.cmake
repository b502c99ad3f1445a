# Writes a text file as a C++ source defining one character array: cmake -DINPUT=FILE
# -DOUTPUT=FILE.cpp -DSYMBOL=NAME -P embed.cmake. The text goes into an HTML page's <script>
# or <style> element, so it must not close one.
file(READ ${INPUT} content)
string(TOLOWER "${content}" lower)
string(FIND "${lower}" "</script" closesScript)
string(FIND "${lower}" "</style" closesStyle)
string(FIND "${content}" ")sfxweb\"" endsLiteral)
if(NOT closesScript EQUAL -1 OR NOT closesStyle EQUAL -1 OR NOT endsLiteral EQUAL -1)
  message(FATAL_ERROR "${INPUT} cannot be embedded in a page as it stands")
endif()
get_filename_component(name ${INPUT} NAME)
file(WRITE ${OUTPUT}
     "// ${name}, embedded at build time.\nextern const char ${SYMBOL}[];\n"
     "const char ${SYMBOL}[] = R\"sfxweb(${content})sfxweb\";\n")
