#pragma once
// Building the payable-title list before it opens: the sections switched by the status boxes, the
// key, the user's rights and the search; the search's fields and operators; and the values the list
// calculates for its whole result after reading it.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::db {
class Query;
class UpdateSQL;
} // namespace kavro::db

namespace kavro::payables {

// The search box: field (ComboBox1's index), operator (ComboBox2's text), case mode and word.
struct PesquisaTitulos {
    enum class Caixa { Maiusculas, Minusculas, Identico };
    int campo = 0;
    QString operador = QStringLiteral("Contendo");
    Caixa caixa = Caixa::Maiusculas;
    QString palavra;
};

// ComboBox1's items, in order (the index is the section number and names the parameter).
const QStringList& camposPesquisaTitulos();
// ComboBox2's items for a field: comparisons only for the key, the dates and the value.
QStringList operadoresPesquisaTitulos(int campo);

// Rewrites the section's lines: with "Contendo", "Iniciado" and "Finalizado" every "=" becomes
// "LIKE", with another operator of the fixed list that operator; any other operator is refused.
void aplicaOperadorCriterio(QStringList& sql, const QString& secao, const QString& operador);

// restringeTitulosUsuario: 1 when the user's VISUALIZAR_TITULO_PAGAR (KAVRO_RH.FUNCIONARIO by
// USERNAME) is 0 or missing.
int restringeTitulosUsuario(const QString& usuario);

// The list's sections and parameters from the parameters set by the caller (CHAVE, EMPRESA,
// ABERTO, LIQUIDADO, VENCIDO, RETORNO_PAGFOR) and the search (when given): every section off, HOJE
// the server's day, USUARIO the trimmed user, U when restricted, U2 always, E with a company, R with
// PagFor, 01 with a key, else the status sections, then the search's section with its operator and
// its word bound as text, number or date (a word that is no number or date raises naming it).
void preparaListaTitulos(db::Query& lista, const PesquisaTitulos* pesquisa);

// The calculated columns of the list (VALOR_LIQUIDO, VALOR_ATUALIZADO, ..., the payment and payee
// texts): declared on the closed dataset; after each open the values of every title are read at
// once and the columns filled.
class ValoresListaTitulos {
public:
    void declara(db::Query& lista);
    // After open: reads the values of the result's titles and computes the columns.
    void calcula(db::Query& lista);
    // After the current title was read again: its values read anew and the columns computed.
    void releTitulo(db::Query& lista);
    // Before open: the rows the open loads wait for their values (computed once, in `calcula`).
    void aguardaValores() { colunas_.clear(); }

private:
    void calculaLinha(db::Query& lista);
    // The columns a row reads and writes, by position in the open's fields (empty until `calcula`).
    QList<int> colunas_;
    struct Valores {
        double pago = 0, liquidado = 0, aberto = 0, liquido = 0, atualizado = 0;
    };
    QHash<qint64, Valores> valores_;
};

class IEstadoTituloPagar;

// Q_TituloPagar as the list form holds it: the list statement, UpdateSQL1 and the cached updates,
// the calculated columns, the row rules over `estado`, the list built before each open with the
// search `pesquisa` gives (none when empty), the values and formats after it.
void montaListaTitulosPagar(db::Query& lista, db::UpdateSQL& upd, ValoresListaTitulos& valores, IEstadoTituloPagar& estado,
                            std::function<PesquisaTitulos()> pesquisa = {});

} // namespace kavro::payables
