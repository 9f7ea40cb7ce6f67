#pragma once
// The forced download of a listed document's XML by its access key (run by the import of a listed
// document): the NF-e by the distribution by key, the CT-e by the distribution of its NSU, on the
// fiscal components configured for the row's company. The full document is stored in
// kavro_fis.mde_xmlnfe; a reply with only the summary marks the row as not downloaded.
#include "inbound/sefaz/ResultadoImportacao.h"

#include <QString>
#include <QVariant>

namespace kavro::inbound {

struct LinhaDownloadXml {
    double idMdeConsultaRetorno = 0;
    QString chave;
    QString especie;             // "NFE" or "CTE"
    double codigoEmpresa = 0;
    QString nsu;                 // the row's NSU
    QString cnpjEmpresa;         // the selected company's CNPJ
    QVariant idXmlVazio;         // a stored row of the key with an empty XML, removed first
};

enum class ResultadoDownloadXml {
    Baixado,       // the full XML stored
    Resumo,        // only the summary: the row reset to "XML Resumo"
    SemResposta,   // any other reply: nothing written
    Falhou,        // the CT-e consultation failed (the error is not passed on)
};

// The NSU left-padded with zeros to 15 digits.
QString nsuCompleto(const QString& nsu);

// "select codigo_orgao_sefaz from kavro_mat.estado where uf = :puf"; empty when the state has none.
QString buscarCodigoOrgaoSefaz(const QString& uf);

// vAborta becomes true after a summary reply. An NF-e consultation error writes its red line and
// passes on; a CT-e consultation error writes the same line and answers Falhou.
ResultadoDownloadXml forcarDownloadXml(const LinhaDownloadXml& linha, const ui::Progress& log, bool& vAborta);

} // namespace kavro::inbound
