#pragma once
// What the manager's small reports share: the rows of a query copied into a report source (each row
// as many times as the copies asked, with the copy's number in VIA), the header with the company's
// logo and the title, and the fonts.
#include "platform/db/Query.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"

#include <QFont>
#include <memory>

namespace kavro::edoc {

std::shared_ptr<report::MemoryDataSource> copiaConsultaRelatorio(db::Query& consulta, int copias = 1);
QFont fonteRelatorioEdoc(double pontos, bool negrito = false);
// The company's logo (when it has one) at the left and the title beside it, 18 mm high.
void cabecalhoRelatorioEdoc(report::Band& banda, const QString& titulo, double largura);
// A caption in small letters above its field.
void campoRelatorioEdoc(report::Band& banda, double x, double y, double largura, const QString& rotulo, const QString& campo,
                        const QString& formato = {});

} // namespace kavro::edoc
