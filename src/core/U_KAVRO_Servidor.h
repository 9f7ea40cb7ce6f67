#pragma once
#include <QDateTime>

namespace kavro::core {

// dataServidor: the database server's date and time ("SELECT SYSDATE ..."), on "Data_Base".
QDateTime dataServidor();

} // namespace kavro::core
