// The compiled parts of Asio, its TLS layer and Beast, built once for every
// program here rather than in each file that uses them: the targets that
// include their headers all define BOOST_ASIO_SEPARATE_COMPILATION and
// BOOST_BEAST_SEPARATE_COMPILATION (through orv_host).
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
