// The failure of a mail link, with the reason it failed beside the technical
// text: the crash reporter tells the user the reason in plain words and keeps
// the technical text for the details.
#pragma once

#include "foundation/hexception.h"

class HLinkError : public HException
{
public:
    enum Reason {
        Other,
        UnknownHost,     // the host name could not be looked up
        Refused,         // the host turned the connection away
        Unreachable,     // no route to the host or its network
        NoAnswer,        // nothing came within the time-out or the deadline
        Closed,          // the peer ended the connection
        UnexpectedReply, // the mail server answered with a code other than the one due
        Cancelled        // the user called the send off
    };

    HLinkError(Reason reason, std::string message)
        : HException(std::move(message)), m_reason(reason)
    {
    }

    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};
