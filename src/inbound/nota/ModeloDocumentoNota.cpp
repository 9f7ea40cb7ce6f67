/*
 * Answers what the document model of an invoice permits or shows, from the model's code or id and
 * from the company's parameters. The code lists for transport and energy are fixed here, while the
 * electronic flag, the series format and the company settings are read from the database on each
 * call. Nothing is kept between calls, so the caller passes in the current and the previous
 * values.
 */
#include "inbound/nota/ModeloDocumentoNota.h"
#include "inbound/nota/NumeroCampo.h"

#include "core/U_KAVRO_Consultas.h"
#include "platform/db/Query.h"

namespace kavro::inbound {

bool modeloTransporte(const QString& codigo)
{
    const QString c = codigo.trimmed();
    return c == QLatin1String("57") || c == QLatin1String("63") || c == QLatin1String("67");
}

bool modeloEnergia(const QString& codigo)
{
    const QString c = codigo.trimmed();
    return c == QLatin1String("06") || c == QLatin1String("28") || c == QLatin1String("29") || c == QLatin1String("66");
}

ModeloDocumentoLido leModeloDocumento(const QString& codigo)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT /*PRG #1754*/ Descricao, id_modelo_documento_efd FROM KAVRO_fis.modelo_documento_efd")
            << QStringLiteral("WHERE codigo = :codigo");
    q.paramByName(QStringLiteral("codigo")).setAsString(codigo);
    q.open();
    if (q.isEmpty())
        return {};
    return {true, q.field(0).value(), q.field(1).value()};
}

// Leaving transport for another model hides the tab and clears the freight: from "57" to "55"
// gives {false, true}, from "55" to "01" gives {false, false}. With nfeEstorno 1 the tab is shown
// for any model and nothing is cleared.
TrocaModeloTransporte trocaModeloTransporte(const QString& novo, const QString& anterior, int nfeEstorno)
{
    if (!modeloTransporte(novo) && nfeEstorno != 1)
        return {false, modeloTransporte(anterior)};
    return {true, false};
}

// An unknown model gives no flag, which counts as 0, so the key stays locked; a blank imprimeNota
// also counts as 0, which here means not printed by the plant.
bool chaveAcessoEditavel(const QVariant& idModelo, const QVariant& imprimeNota)
{
    const QVariant eletronico = core::buscaCampo("KAVRO_FIS.MODELO_DOCUMENTO_EFD", "ELETRONICO", "ID_MODELO_DOCUMENTO_EFD", "", idModelo);
    return numeroOuZero(imprimeNota) == 0 && numeroOuZero(eletronico) == 1;
}

bool consultaChaveSefazAtiva(const QString& modelo, const QVariant& empresa)
{
    if (modelo.trimmed() != QLatin1String("55"))
        return false;
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("select nvl(consulta_chave_acesso_sefaz,0)consulta_chave_acesso_sefaz ")
            << QStringLiteral("  from kavro_mat.nota_entrada_parametros")
            << QStringLiteral(" where codigo_empresa = :codigo_empresa");
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(numeroOuZero(empresa));
    q.open();
    // A company without a parameter row has the check switched off, the same as a Null or 0
    // setting.
    return !q.isEmpty() && q.field(0).asFloat() > 0;
}

bool painelConsultaSefazVisivel(bool consultaAtiva, bool chaveHabilitada, int auxT, const QVariant& importada)
{
    return consultaAtiva && chaveHabilitada && auxT == 0 && numeroOuZero(importada) == 0;
}

PadroesEnergiaNota padroesEnergia(const QVariant& empresa)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT /*PRG #1754*/ CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO")
            << QStringLiteral("  FROM KAVRO_MAT.PARAMETRO_MATERIAIS")
            << QStringLiteral(" WHERE CODIGO_EMPRESA =:codigo_empresa");
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(numeroOuZero(empresa));
    q.open();
    if (q.isEmpty())
        return {};
    return {true, q.field(0).value(), q.field(1).value()};
}

// With a default of 3, a current 0 or blank becomes 3 and a current 2 stays 2. If the default is
// itself 0 or blank, the current value is returned unchanged, so a Null stays Null.
QVariant valorEnergia(const QVariant& atual, const QVariant& padrao)
{
    if (numeroOuZero(atual) == 0 && numeroOuZero(padrao) > 0)
        return padrao;
    return atual;
}

QVariant formatoSerieModelo(const QString& codigo)
{
    return core::buscaCampo("KAVRO_FIS.MODELO_DOCUMENTO_EFD", "FORMATO_SERIE", "CODIGO", "", codigo);
}

} // namespace kavro::inbound
