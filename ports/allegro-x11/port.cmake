# The desktop port calls Xlib, its shared-memory, RandR and Xinerama
# extensions, and ALSA; its tests include its own header,
# allegro-x11/x11_port.h.
find_package(X11 REQUIRED COMPONENTS Xrandr Xinerama)
find_package(ALSA REQUIRED)
target_link_libraries(kx52core PUBLIC X11::X11 X11::Xext X11::Xrandr X11::Xinerama ALSA::ALSA)
target_include_directories(kx52core PUBLIC ports)
