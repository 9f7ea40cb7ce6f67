/*
 * Turns a typed search (tab, field, operator, text) into an SQL fragment with one bound value, and
 * supplies the captions, starting operator and messages that go with it. condicaoPesquisa is the
 * centre: it trims the text, checks or reduces it according to the field, asks colunaPesquisa for
 * the tab's column expression and returns the condition. Nothing is kept between calls except
 * constant lists, so the functions can be called in any order. Operators are recognised by their
 * captions, so operadoresPesquisa and the comparisons in condicaoPesquisa have to change together.
 */
#include "inbound/workspace/PesquisaNotas.h"

#include "platform/db/Field.h"

namespace kavro::inbound {

PesquisaInvalida::~PesquisaInvalida() = default;

// The order must follow CampoPesquisa, because legendaCampo uses the enum's value as the index:
// CodigoEmitente is 2 and gives the third caption.
const QStringList& camposPesquisa()
{
    static const QStringList campos{QStringLiteral("Documento"), QStringLiteral("Chave de Acesso"),
                                    QStringLiteral("Código Emitente"), QStringLiteral("CPF/CNPJ Emitente"),
                                    QStringLiteral("Nome Emitente")};
    return campos;
}

const QStringList& operadoresPesquisa()
{
    static const QStringList operadores{QStringLiteral("Contendo"), QStringLiteral("Iniciado"),
                                        QStringLiteral("Finalizado"), QStringLiteral("="),
                                        QStringLiteral("<"),        QStringLiteral("<="),
                                        QStringLiteral(">"),        QStringLiteral(">="),
                                        QStringLiteral("<>")};
    return operadores;
}

QString legendaCampo(CampoPesquisa campo) { return camposPesquisa().at(int(campo)); }

QString colunaPesquisa(AbaPesquisa aba, CampoPesquisa campo)
{
    // the counterpart: the client when the supplier has no CNPJ
    static const QString codigoNota = QStringLiteral("CASE WHEN F.CGC IS NULL THEN N.CODIGO_CLIENTE ELSE N.CODIGO_FORNECEDOR END");
    static const QString nomeNota = QStringLiteral("CASE WHEN F.CGC IS NULL THEN C.RAZAO_SOCIAL ELSE F.RAZAO_SOCIAL END");
    switch (aba) {
    case AbaPesquisa::NotasEntrada:
        switch (campo) {
        case CampoPesquisa::Documento: return QStringLiteral("N.NOTA_ENTRADA");
        case CampoPesquisa::ChaveAcesso: return QStringLiteral("N.CHAVE_ACESSO_NFE");
        case CampoPesquisa::CodigoEmitente: return codigoNota;
        case CampoPesquisa::CpfCnpjEmitente: return QStringLiteral("COALESCE(F.CGC, C.CGC)");
        case CampoPesquisa::NomeEmitente: return nomeNota;
        }
        break;
    case AbaPesquisa::ImportacaoXml:
        switch (campo) {
        case CampoPesquisa::Documento: return QStringLiteral("MDE.NNF");
        case CampoPesquisa::ChaveAcesso: return QStringLiteral("MDE.CHAVE");
        case CampoPesquisa::CodigoEmitente: return QStringLiteral("COALESCE(F.CODIGO_FORNECEDOR, C.CODIGO_CLIENTE)");
        case CampoPesquisa::CpfCnpjEmitente: return QStringLiteral("MDE.CNPJ_EMITENTE");
        case CampoPesquisa::NomeEmitente: return QStringLiteral("MDE.NOME_EMITENTE");
        }
        break;
    case AbaPesquisa::MultiCte:
        switch (campo) {
        case CampoPesquisa::Documento: return QStringLiteral("N.NUMERO_DOCUMENTO");
        case CampoPesquisa::ChaveAcesso: return QStringLiteral("I.CTE_CHAVE_ACESSO");
        case CampoPesquisa::CodigoEmitente: return codigoNota;
        case CampoPesquisa::CpfCnpjEmitente: return QStringLiteral("C.CGC");
        case CampoPesquisa::NomeEmitente: return nomeNota;
        }
        break;
    }
    // The switches have no default; a value outside the enums ends here with an empty column.
    return {};
}

QString avisoPesquisaAtiva(CampoPesquisa campo, const QString& operador, const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    // The three-argument arg fills all places in one pass, so a "%1" typed in the search text is
    // shown as typed and not replaced.
    return QStringLiteral("Lista filtrada pela pesquisa: %1 %2 %3 (esvazie \"Conteúdo\" e clique em \"Localiza\" para ver todos)")
        .arg(legendaCampo(campo), operador, t);
}

QString mensagemPesquisaInvalida(CampoPesquisa campo)
{
    return QStringLiteral("Conteúdo digitado é inválido para pesquisar o campo \"") + legendaCampo(campo)
           + QStringLiteral("\".");
}

QString operadorInicial(CampoPesquisa campo)
{
    return campo == CampoPesquisa::NomeEmitente ? QStringLiteral("Contendo") : QStringLiteral("=");
}

// A text of spaces does not count, in step with condicaoPesquisa, which gives no condition for it.
bool pesquisaPorChave(CampoPesquisa campo, const QString& texto)
{
    return campo == CampoPesquisa::ChaveAcesso && !texto.trimmed().isEmpty();
}

namespace {

// Keeps the characters 0 to 9 and drops the rest: "12.345-6" becomes "123456".
QString soDigitos(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

bool numerico(CampoPesquisa campo)
{
    return campo == CampoPesquisa::Documento || campo == CampoPesquisa::CodigoEmitente;
}

} // namespace

std::optional<CondicaoPesquisa> condicaoPesquisa(AbaPesquisa aba, CampoPesquisa campo, const QString& operador,
                                                 const QString& texto)
{
    QString valor = texto.trimmed();
    if (valor.isEmpty())
        return std::nullopt;
    double numero = 0;
    // The conversion runs for the LIKE operators too, so "12a" is refused for a document number
    // even with "Contendo".
    if (numerico(campo)) {
        try {
            const QVariant v = db::convert::fromText(valor, db::FieldType::Float);
            if (v.isNull())
                throw PesquisaInvalida(mensagemPesquisaInvalida(campo));
            numero = v.toDouble();
        } catch (const PesquisaInvalida&) {
            // PesquisaInvalida is itself an Error, so it is passed on here before the general
            // handler, which turns conversion errors into the same message for the user.
            throw;
        } catch (const Error&) {
            throw PesquisaInvalida(mensagemPesquisaInvalida(campo));
        }
    }
    if (campo == CampoPesquisa::ChaveAcesso || campo == CampoPesquisa::CpfCnpjEmitente)
        valor = soDigitos(valor);

    const QString coluna = colunaPesquisa(aba, campo);
    const QString parametro = QLatin1Char(':') + kParametroPesquisa;
    CondicaoPesquisa c;
    QString padrao;
    if (operador == QLatin1String("Contendo"))
        padrao = QLatin1Char('%') + valor + QLatin1Char('%');
    else if (operador == QLatin1String("Iniciado"))
        padrao = valor + QLatin1Char('%');
    else if (operador == QLatin1String("Finalizado"))
        padrao = QLatin1Char('%') + valor;
    // A null pattern means that no LIKE operator was chosen; a built pattern is not null.
    // "Contendo" with "46" binds "%46%", using the typed text and not the converted number.
    if (!padrao.isNull()) {
        // a number is compared by its text, as the database writes it ("123")
        const QString texto = numerico(campo) ? QStringLiteral("CAST(CAST(%1 AS INTEGER) AS VARCHAR(20))").arg(coluna) : coluna;
        c.sql = QStringLiteral(" AND %1 LIKE %2").arg(texto, parametro);
        c.valor = padrao;
        c.tipo = db::FieldType::String;
        return c;
    }
    // The operator goes into the SQL as text, unlike the value, so one that is not in the list
    // stops here.
    if (!operadoresPesquisa().contains(operador))
        throw Error(QStringLiteral("Operador de pesquisa desconhecido: %1").arg(operador));
    c.sql = QStringLiteral(" AND %1 %2 %3").arg(coluna, operador, parametro);
    // The bound type follows the field: "=" with "46101" on a document binds the number 46101,
    // while a key or CPF/CNPJ binds its digits as text.
    if (numerico(campo)) {
        c.valor = numero;
        c.tipo = db::FieldType::Float;
    } else {
        c.valor = valor;
        c.tipo = db::FieldType::String;
    }
    return c;
}

QDate dataDoPeriodo(const QString& texto, const QDate& hoje)
{
    // An impossible date such as 31/02/2024 is invalid as well, and gives hoje.
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d : hoje;
}

} // namespace kavro::inbound
