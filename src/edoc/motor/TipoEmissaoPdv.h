#pragma once
// The emission type of the company's point-of-sale terminals with its log, and the database server's
// date, as the managers and the coupon documents read them.
#include "platform/db/Database.h"

#include <QDateTime>
#include <QString>

namespace kavro::edoc {

// AtualizarTipoEmissaoPDVs: the emission type, the contingency date (none when `data` is not valid) and
// reason of the company's active terminals, committed.
void atualizarTipoEmissaoPDVs(const db::Database& banco, const QString& tipoEmissao, double codigoEmpresa, const QString& motivo,
                              const QDateTime& data);

struct LogTipoEmissao {
    double sequencialPDV = 0;         // the terminal that made the change
    double tipoEmissao = 0;
    double idUsuario = 0;
    double codigoEmpresa = 0;
    QString motivo;
    QString usuario;
    QString contingenciaForma;
};
// InserirLogTipoEmissao: one row for each active online terminal of the company, committed; the terminal
// that made the change gets the reason alone, the others the first 256 characters of "Tipo Emissão
// Alterado pelo PDV:  " + its number + " Motivo: " + the reason.
void inserirLogTipoEmissao(const db::Database& banco, const LogTipoEmissao& log);
// The first 256 characters of the reason logged for terminal `pdv`.
QString motivoLogTipoEmissao(const LogTipoEmissao& log, double pdv);

// fDataServidor: the database server's date and time; any failure raises "Erro ao buscar a Data
// Servidor". ServerDate: the same, its failures unchanged.
QDateTime fDataServidor(const db::Database& banco);
QDateTime ServerDate(const db::Database& banco);

} // namespace kavro::edoc
