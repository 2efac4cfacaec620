# The show-player sources, built into Pocketlink and into Rigcore alike.
set(POCKETLINK_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/pocketlinkexport.h
    ${CMAKE_CURRENT_LIST_DIR}/cx3usbraw.cpp ${CMAKE_CURRENT_LIST_DIR}/cx3usbraw.h
)
