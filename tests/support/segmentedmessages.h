#ifndef VERDALO_TESTS_SEGMENTEDMESSAGES_H
#define VERDALO_TESTS_SEGMENTEDMESSAGES_H

#include <cstring>

#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>

namespace Verdalo {
namespace Testing {

// How many datagrams a message of a batch carries: more than one where it
// asks the system to cut it into segments (UDP_SEGMENT).
inline int datagramsIn(const msghdr& message)
{
    size_t bytes = 0;
    for (size_t i = 0; i < message.msg_iovlen; ++i)
        bytes += message.msg_iov[i].iov_len;
    for (const cmsghdr* header = CMSG_FIRSTHDR(&message); header;
         header = CMSG_NXTHDR(const_cast<msghdr*>(&message), const_cast<cmsghdr*>(header))) {
        if (header->cmsg_level != SOL_UDP || header->cmsg_type != UDP_SEGMENT)
            continue;
        unsigned short segment = 0;
        std::memcpy(&segment, CMSG_DATA(header), sizeof segment);
        return segment > 0 ? int((bytes + segment - 1) / segment) : 1;
    }
    return 1;
}

} // namespace Testing
} // namespace Verdalo

#endif
