# The toolbar pictures, 16 x 16 and 32 x 32 for a scale factor of 2: 16-colour XPM
# drawings of our own.
# Added to the static library, whose users then link the resource objects with it.
qt_add_resources(kirlator_ui kirlator_icons
  PREFIX /kirlator
  BASE ${CMAKE_CURRENT_LIST_DIR}
  FILES
    ${CMAKE_CURRENT_LIST_DIR}/icons/new.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/open.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/save.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/latin.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/cyrillic.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/stop.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/cut.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/copy.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/paste.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/exit.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/new32.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/open32.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/save32.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/latin32.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/cyrillic32.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/stop32.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/cut32.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/copy32.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/paste32.xpm
    ${CMAKE_CURRENT_LIST_DIR}/icons/exit32.xpm)
