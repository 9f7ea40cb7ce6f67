/*
 * Supplies the SQL, lookups and decisions for freight on an invoice. leNotaCarregada reads the
 * carried invoice and its result feeds perguntaDataFrete, which only builds the question text. The
 * transport tab rule likewise changes nothing itself: it turns a snapshot of the editor into an
 * ordered list of steps. That order matters, because later steps release parts of what an earlier
 * one locked.
 */
#include "inbound/nota/FreteNota.h"

#include "inbound/nota/ModeloDocumentoNota.h"
#include "platform/db/Query.h"
#include "platform/db/Sequences.h"

namespace kavro::inbound {

// The parameter carries the key of the freight invoice and is matched to sequencial_nota_frete,
// although its name is that of the column pointing to the carried invoice. The joins are inner, so
// a row without a matching invoice and supplier is not listed.
QStringList sqlFreteNota()
{
    return {
        QStringLiteral("select /*PRG #1754*/ a.*,"),
        QStringLiteral("       N.nota_entrada, N.Serie, N.Especie, N.Data_entrada, N.valor_total,"),
        QStringLiteral("       F.Razao_Social, F.codigo_fornecedor"),
        QStringLiteral("  from kavro_mat.frete_nota_entrada a, kavro_mat.nota_entrada N, kavro_mat.fornecedor F"),
        QStringLiteral(" where a.sequencial_nota_frete = :sequencial_nota_entrada"),
        QStringLiteral("   and N.sequencial_nota_entrada = a.sequencial_nota_entrada"),
        QStringLiteral("   and F.codigo_fornecedor = N.codigo_fornecedor"),
        QStringLiteral(" order by N.nota_entrada"),
    };
}

double proximaChaveFreteNota()
{
    return db::nextSequenceValue(db::Database::named(QStringLiteral("Data_Base")), QStringLiteral("KAVRO_MAT.SQ_FRETE_NOTA_ENTRADA"));
}

NotaCarregada leNotaCarregada(const QVariant& sequencialNotaEntrada)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("select /*PRG #1754*/ nota_entrada, data_entrada")
            << QStringLiteral("  from kavro_mat.nota_entrada")
            << QStringLiteral(" where sequencial_nota_entrada = :sequencial_nota_entrada");
    q.paramByName(QStringLiteral("sequencial_nota_entrada")).setDataType(db::FieldType::Float);
    q.paramByName(QStringLiteral("sequencial_nota_entrada")).setValue(sequencialNotaEntrada);
    q.open();
    // No row gives the default result with encontrada false, for which perguntaDataFrete asks
    // nothing.
    if (q.isEmpty())
        return {};
    // Fields are read by position, so the select must keep the number first and the entry date
    // second.
    return {true, q.field(0).value(), q.field(1).asDate()};
}

QString perguntaDataFrete(const NotaCarregada& carregada, const QDate& entradaFrete)
{
    // Two invalid dates compare equal and raise no question. If just one is invalid the question
    // is asked, with an empty text in its place.
    if (!carregada.encontrada || carregada.dataEntrada == entradaFrete)
        return {};
    const auto dia = [](const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    // the freight invoice is shown by its entry date, the date the rule compares
    return QStringLiteral("A nota entrada ") + db::convert::toString(carregada.numero) +
           QStringLiteral(" a qual irá fazer o rateio possui data entrada ") + dia(carregada.dataEntrada) +
           QStringLiteral(" diferente da nota do frete ") + dia(entradaFrete) + QStringLiteral(", deseja prosseguir ?");
}

// The caller has to give :todas its value before opening the query, as it is not set here.
void preparaModalidadeFrete(db::Query& q)
{
    q.sql() = QStringList{
        QStringLiteral("SELECT /*PRG #1754*/ M.CODIGO CODIGO_MODALIDADE, M.DESCRICAO DESCRICAO_MODALIDADE"),
        QStringLiteral("  FROM KAVRO_FIS.MODALIDADE_FRETE_NFE M"),
        QStringLiteral(" WHERE (:todas = 1 OR M.CODIGO IN (0, 1, 2, 3, 4, 9))"),
        QStringLiteral(" ORDER BY M.CODIGO"),
    };
    q.readOnly = true;
    // The guard lets the same query be prepared again without adding the calculated fields twice.
    // The SQL uses the aliases CODIGO_MODALIDADE and DESCRICAO_MODALIDADE, which leaves these two
    // names free.
    if (!q.findField(QStringLiteral("CODIGO"))) {
        q.addCalculatedField(QStringLiteral("CODIGO"), db::FieldType::String, 5);
        q.addCalculatedField(QStringLiteral("DESCRICAO"), db::FieldType::String, 120);
    }
    q.onCalcFields = [](db::Query& m) {
        const db::Field& codigo = m.fieldByName(QStringLiteral("CODIGO_MODALIDADE"));
        const QString numero = codigo.isNull() ? QString() : QString::number(codigo.asLargeInt());
        m.fieldByName(QStringLiteral("CODIGO"))
            .setValue(numero == QLatin1String("0") ? QStringLiteral("C") : numero == QLatin1String("1") ? QStringLiteral("F") : numero);
        // The text starts with the numeric code, not the letter, so code 0 shows as "0 - " and its
        // description. The cut at 120 matches the size declared for the field.
        m.fieldByName(QStringLiteral("DESCRICAO"))
            .setValue((numero + QStringLiteral(" - ") + m.fieldByName(QStringLiteral("DESCRICAO_MODALIDADE")).asString()).left(120));
    };
}

bool todasModalidadesFrete(const QString& versaoXmlNfe)
{
    // Replacing an empty version also guarantees that at(0) has a character to read. "3.10" gives
    // false and "4.00" gives true.
    const QString v = versaoXmlNfe.isEmpty() ? QStringLiteral("3.10") : versaoXmlNfe;
    return v.at(0).isDigit() && v.at(0).digitValue() > 3;
}

// A category that imposes neither value returns no row, so it reaches passosPainelTransporte as an
// absent category.
QStringList sqlModalidadeTransporte()
{
    return {
        QStringLiteral("SELECT /*PRG #1754*/ sequencial_categoria_entrada, tipo_frete, id_modalidade_transporte"),
        QStringLiteral("  FROM kavro_mat.categoria_nota_entrada"),
        QStringLiteral(" WHERE sequencial_categoria_entrada = :sequencial_categoria_entrada"),
        QStringLiteral("   AND (tipo_frete IS NOT NULL OR id_modalidade_transporte IS NOT NULL)"),
    };
}

std::vector<PassoPainelTransporte> passosPainelTransporte(const EntradaPainelTransporte& e)
{
    using T = PassoPainelTransporte::Tipo;
    std::vector<PassoPainelTransporte> passos;
    if (!e.abaVisivel)
        return passos;
    // This test comes before the editing one, so a model without transport unlocks the tab even
    // when the invoice is only being viewed.
    if (!modeloTransporte(e.modelo)) {
        passos.push_back({T::Destrava});
        return passos;
    }
    if (!e.editando)
        return passos;
    // From here the tab starts locked and the category is read again before anything is released.
    // For example, a category with only a freight type, unchanged since the show, yields Trava,
    // ReabreCategoria, TravaModalidadeFrete, LiberaModalidadeTransporte.
    passos.push_back({T::Trava});
    passos.push_back({T::ReabreCategoria});
    if (!e.categoria) {
        passos.push_back({e.situacao == QLatin1String("F") ? T::Trava : T::Destrava});
        return passos;
    }
    const TransporteCategoria& c = *e.categoria;
    if (!c.tipoFrete.trimmed().isEmpty()) {
        passos.push_back({T::TravaModalidadeFrete});
        // Values are written only when the category or model changed, so merely returning to the
        // tab does not overwrite what the invoice holds. The lock is applied either way.
        if (e.mudou)
            passos.push_back({T::DefineTipoFrete, c.tipoFrete.trimmed()});
    } else {
        passos.push_back({T::LiberaModalidadeFrete});
    }
    if (!c.idModalidade.isNull() && !c.idModalidade.toString().trimmed().isEmpty()) {
        if (e.mudou)
            passos.push_back({T::DefineModalidadeTransporte, c.idModalidade});
        // Only the first letter counts. For C, F and R no Destrava is added, so the initial lock
        // stands.
        const QString s = e.situacao.left(1);
        if (s != QLatin1String("C") && s != QLatin1String("F") && s != QLatin1String("R"))
            passos.push_back({T::Destrava});
    } else {
        passos.push_back({T::LiberaModalidadeTransporte});
    }
    return passos;
}

} // namespace kavro::inbound
