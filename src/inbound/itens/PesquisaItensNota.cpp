/*
 * Turns the search text into a locate on the items dataset, by material code or by name and
 * together with the invoice key, and reports the outcome as flags for the editor to act on.
 */
#include "inbound/itens/PesquisaItensNota.h"

#include "platform/core/Exceptions.h"

#include <QVariantList>

namespace kavro::inbound {

QString mensagemCodigoPesquisaInvalido()
{
    return QStringLiteral("O valor inserido não é válido. Por favor, insira um número ou escolha a opção \"DESCRIÇÃO\" no campo de Pesquisa");
}

ResultadoPesquisaItens pesquisaItensNota(db::Query& itens, double sequencialNota, const QString& campo, const QString& texto)
{
    ResultadoPesquisaItens r;
    if (texto.isEmpty())
        return r;
    const db::LocateOptions opcoes = db::LocateOption::CaseInsensitive | db::LocateOption::PartialKey;
    try {
        if (campo == QStringLiteral("Código")) {
            bool numero = false;
            double codigo = texto.trimmed().toDouble(&numero);
            if (!numero) {
                r.codigoInvalido = true;
                // The search still runs with 0, so encontrou tells whether that code exists.
                codigo = 0;
            }
            r.encontrou = itens.locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA;CODIGO_MATERIAL"), QVariantList{sequencialNota, codigo}, opcoes);
        } else {
            r.encontrou = itens.locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA;NOME_MATERIAL"), QVariantList{sequencialNota, texto}, opcoes);
        }
    } catch (const Error&) {
        // A failing locate is reported as not found instead of passing the error on.
        r.encontrou = false;
        r.limpaTexto = true;
    }
    return r;
}

} // namespace kavro::inbound
