#pragma once
// The typed search of the inbound-invoice workspace ("Localiza"): the field, the operator and the
// text become one condition with a bound value, put in place of the list's marker "/*FILTRO*/".
// The same fields serve the three tabs, each on its own columns.
#include "platform/core/Exceptions.h"
#include "platform/db/Backend.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace kavro::inbound {

enum class AbaPesquisa { NotasEntrada, ImportacaoXml, MultiCte };

// The items of ComboCampo, in their order (indexes 0 to 4).
enum class CampoPesquisa { Documento, ChaveAcesso, CodigoEmitente, CpfCnpjEmitente, NomeEmitente };

const QStringList& camposPesquisa();      // "Documento", "Chave de Acesso", ...
const QStringList& operadoresPesquisa();  // "Contendo", "Iniciado", "Finalizado", "=", "<", ...
QString legendaCampo(CampoPesquisa campo);

// The column (an expression of the tab's list) a field searches.
QString colunaPesquisa(AbaPesquisa aba, CampoPesquisa campo);

// Name of the bound parameter that carries the typed value.
inline const QString kParametroPesquisa = QStringLiteral("PESQUISA_VALOR");

// A text that does not convert to a number for "Documento" or "Código Emitente".
class PesquisaInvalida : public Error {
public:
    using Error::Error;
    ~PesquisaInvalida() override;
};

struct CondicaoPesquisa {
    QString sql;          // " AND <column> <operator> :PESQUISA_VALOR"
    QVariant valor;       // the value bound: a text (LIKE patterns, keys, documents, names) or a number
    db::FieldType tipo = db::FieldType::String;
};

// The condition of a search; none for an empty (trimmed) text. Keys and CPF/CNPJ are reduced to their
// digits; "Contendo", "Iniciado" and "Finalizado" are LIKE with "%" around, after or before the text
// (a number field then compares its text); the other operators are used as they are. Throws
// PesquisaInvalida for a text that is not a number where a number is searched.
std::optional<CondicaoPesquisa> condicaoPesquisa(AbaPesquisa aba, CampoPesquisa campo, const QString& operador,
                                                 const QString& texto);

// The line a tab shows over a list its search narrowed ("Lista filtrada pela pesquisa: Documento = 46101
// ..."), the text trimmed as the search reads it; empty for an empty text (the list is not narrowed).
QString avisoPesquisaAtiva(CampoPesquisa campo, const QString& operador, const QString& texto);

// The message of an invalid search text for the field.
QString mensagemPesquisaInvalida(CampoPesquisa campo);

// The operator a field starts with when chosen: "Contendo" for "Nome Emitente", "=" otherwise.
QString operadorInicial(CampoPesquisa campo);

// A search by access key ignores the period and every situation box.
bool pesquisaPorChave(CampoPesquisa campo, const QString& texto);

// A date typed in a period edit; today (of the given clock) when the text is not a date.
QDate dataDoPeriodo(const QString& texto, const QDate& hoje);

} // namespace kavro::inbound
