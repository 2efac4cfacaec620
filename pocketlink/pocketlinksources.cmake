# The show-player sources, built into Pocketlink and into Rigcore alike.
set(POCKETLINK_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/pocketlinkexport.h
    ${CMAKE_CURRENT_LIST_DIR}/cx3usbtypes.h
    ${CMAKE_CURRENT_LIST_DIR}/cx3usbcommands.h
    ${CMAKE_CURRENT_LIST_DIR}/cx3protocolvalues.cpp ${CMAKE_CURRENT_LIST_DIR}/cx3protocolvalues.h
    ${CMAKE_CURRENT_LIST_DIR}/cx3usbraw.cpp ${CMAKE_CURRENT_LIST_DIR}/cx3usbraw.h
    ${CMAKE_CURRENT_LIST_DIR}/cx3usbpacket.cpp ${CMAKE_CURRENT_LIST_DIR}/cx3usbpacket.h
    ${CMAKE_CURRENT_LIST_DIR}/ccx3usbinterface.cpp ${CMAKE_CURRENT_LIST_DIR}/ccx3usbinterface.h
    ${CMAKE_CURRENT_LIST_DIR}/ccx3usbinterfacefiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ccx3usbinterfaceschedule.cpp
)
