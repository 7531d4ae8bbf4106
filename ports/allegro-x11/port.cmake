# The desktop port calls Xlib and its shared-memory extension; its tests
# include its own header, allegro-x11/x11_port.h.
find_package(X11 REQUIRED)
target_link_libraries(kx52core PUBLIC X11::X11 X11::Xext)
target_include_directories(kx52core PUBLIC ports)
