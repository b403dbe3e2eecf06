/*
 * A dynamic_cast to a reference throws std::bad_cast when the object is not also an
 * APRSConnection.
 */
#include "tessaly/io/connections/AX25Connection.hpp"

#include "tessaly/io/connections/APRSConnection.hpp"

namespace tessaly {

APRSConnection& AX25Connection::aprsConnection() { return dynamic_cast<APRSConnection&>(*this); }

const APRSConnection& AX25Connection::aprsConnection() const { return dynamic_cast<const APRSConnection&>(*this); }

}  // namespace tessaly
