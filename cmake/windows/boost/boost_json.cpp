// The whole of Boost.JSON in one translation unit, for the Windows cross build.
#include <boost/json/src.hpp>
