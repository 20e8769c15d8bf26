# find_package(quillix-help CONFIG): the targets quillix-help::quillix-help
# (the shared library, libquillix-help.so.1) and
# quillix-help::quillix-help-static (the archive), each with the folder of
# <quillix/help.h>.
include(${CMAKE_CURRENT_LIST_DIR}/quillix-help-targets.cmake)
