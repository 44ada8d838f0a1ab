# Stands in for Boost's own package in the Windows cross build: Boost.JSON compiled from the host's
# header-only sources into a static library, with no other Boost library. Drop this folder once
# nothing asks for Boost any more.
if(NOT TARGET Boost::json)
    find_path(QUORVEL_BOOST_JSON_SRC boost/json/src.hpp PATHS /usr/include NO_DEFAULT_PATH
              NO_CMAKE_FIND_ROOT_PATH)
    if(NOT QUORVEL_BOOST_JSON_SRC)
        set(Boost_FOUND FALSE)
        set(Boost_NOT_FOUND_MESSAGE "boost/json/src.hpp not found (libboost-json1.81-dev)")
        return()
    endif()
    # Only boost/ from the host include folder: the rest of it is glibc's.
    set(_quorvel_boost_include "${CMAKE_BINARY_DIR}/boost-headers")
    if(NOT EXISTS "${_quorvel_boost_include}/boost")
        file(MAKE_DIRECTORY "${_quorvel_boost_include}")
        file(CREATE_LINK "${QUORVEL_BOOST_JSON_SRC}/boost" "${_quorvel_boost_include}/boost" SYMBOLIC)
    endif()
    add_library(quorvel_boost_json STATIC "${CMAKE_CURRENT_LIST_DIR}/boost_json.cpp")
    target_include_directories(quorvel_boost_json SYSTEM PUBLIC "${_quorvel_boost_include}")
    target_compile_features(quorvel_boost_json PUBLIC cxx_std_17)
    add_library(Boost::json ALIAS quorvel_boost_json)
endif()
set(Boost_FOUND TRUE)
set(Boost_json_FOUND TRUE)
set(Boost_VERSION 1.81.0)
