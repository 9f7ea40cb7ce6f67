#pragma once
// A coded header value as a number: Null or a blank text is 0.
#include "platform/db/Field.h"

#include <QVariant>

namespace kavro::inbound {

inline double numeroOuZero(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty() ? 0.0 : db::convert::toFloat(v);
}

} // namespace kavro::inbound
