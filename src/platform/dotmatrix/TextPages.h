#pragma once
// A dot-matrix job as plain-text pages, for golden files and for reading in a diff:
//
//   job 150x96 Oito S20cpp spooler=yes
//   page 1
//       |        10        20 ...          (a ruler of the page's columns)
//      1|
//      3|                    XX          000123
//     97+text on a line below the page's last line
//   styles
//      3 120 6 expandido                 (line, column, length, styles of each styled text)
//   end page 1
//
// Every line of the page is listed, trailing blanks removed.
#include "platform/dotmatrix/DotMatrixJob.h"

#include <QString>

namespace kavro::dotmatrix {

QString toTextPages(const DotMatrixJob& job);

} // namespace kavro::dotmatrix
