/*
 * Prepares the payable-title list's statement before each open and fills its calculated columns
 * afterwards. montaListaTitulosPagar wires the dataset once; from then on each open first switches
 * the sections of the SQL text and binds the parameters, then reads the amounts of all the loaded
 * titles in one call and recomputes the rows from them. The amounts are held by title key in
 * ValoresListaTitulos, whose column positions also serve as the sign that they are ready. The
 * caller sets its parameters before opening, since the choice of sections is read from them.
 */
#include "payables/ListaTitulosPagar.h"

#include "platform/core/Arredondamento.h"
#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_TextoSQL.h"
#include "dbpackages/PKG_TITULO_PAGAR.h"
#include "payables/RegrasTituloPagar.h"
#include "payables/TituloPagarSql.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/format/DisplayFormat.h"

#include <iterator>

namespace kavro::payables {

namespace {

// The type of a search field decides two things: which operators operadoresPesquisaTitulos offers
// and how aplicaPesquisa binds the word.
enum class TipoPesquisa { Texto, Numero, Data, TextoConvertido };

struct CampoPesquisa {
    const char* legenda;
    const char* parametro;
    TipoPesquisa tipo;
};

// In ComboBox1's order: the index is the section.
const CampoPesquisa camposTitulos[] = {
    {"Numero_Titulo", "NUMERO_TITULO", TipoPesquisa::Texto},
    {"Sequencial_Titulo_Pagar", "CHAVE", TipoPesquisa::Numero},
    {"Codigo_Especie", "CODIGO_ESPECIE", TipoPesquisa::Texto},
    {"Numero_Titulo_Banco", "NUMERO_TITULO_BANCO", TipoPesquisa::Texto},
    {"Favorecido", "FAVORECIDO", TipoPesquisa::Texto},
    {"Nome_Fantasia_Fornecedor", "NOME_FANTASIA", TipoPesquisa::Texto},
    {"Data_Emissao", "DATA_EMISSAO", TipoPesquisa::Data},
    {"Data_Vencimento", "DATA_VENCIMENTO", TipoPesquisa::Data},
    {"Data_Baixa", "DATA_BAIXA", TipoPesquisa::Data},
    {"Valor", "VALOR", TipoPesquisa::Numero},
    {"Código Fornecedor", "CODIGO_FORNECEDOR", TipoPesquisa::TextoConvertido},
    {"No. Ordem Venda", "NUMERO_ORDEM_VENDA", TipoPesquisa::Texto},
    {"No. Referência Frigorifico", "NUMERO_REFERENCIA_FRIGORIFICO", TipoPesquisa::Texto},
    {"No. Referência Cliente", "NUMERO_REFERENCIA_CLIENTE", TipoPesquisa::Texto},
};

// These two lists are both what the operator box offers and what aplicaOperadorCriterio accepts,
// so an operator added here reaches both; a new likeness operator also needs its wildcard in
// palavraPesquisa.
const QStringList operadoresSemelhanca = {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado")};
const QStringList operadoresComparacao = {QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                                          QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};

// The type each parameter of the list is bound with when its caller left it Null.
void tipaParametrosLista(db::Query& lista)
{
    static const struct {
        const char* nome;
        db::FieldType tipo;
    } tipos[] = {{"HOJE", db::FieldType::Date},
                 {"ABERTO", db::FieldType::String},
                 {"VENCIDO", db::FieldType::String},
                 {"LIQUIDADO", db::FieldType::String},
                 {"CHAVE", db::FieldType::Float},
                 {"EMPRESA", db::FieldType::Float},
                 {"USUARIO", db::FieldType::String},
                 {"NUMERO_TITULO", db::FieldType::String},
                 {"CODIGO_ESPECIE", db::FieldType::String},
                 {"NUMERO_TITULO_BANCO", db::FieldType::String},
                 {"FAVORECIDO", db::FieldType::String},
                 {"NOME_FANTASIA", db::FieldType::String},
                 {"DATA_EMISSAO", db::FieldType::Date},
                 {"DATA_VENCIMENTO", db::FieldType::Date},
                 {"DATA_BAIXA", db::FieldType::Date},
                 {"VALOR", db::FieldType::Float},
                 {"RETORNO_PAGFOR", db::FieldType::Integer},
                 {"CODIGO_FORNECEDOR", db::FieldType::String},
                 {"NUMERO_ORDEM_VENDA", db::FieldType::String},
                 {"NUMERO_REFERENCIA_FRIGORIFICO", db::FieldType::String},
                 {"NUMERO_REFERENCIA_CLIENTE", db::FieldType::String}};
    // Only parameters still of unknown type are touched, so one that already has a type keeps it;
    // a parameter absent from the statement is skipped.
    for (const auto& t : tipos)
        if (db::Param* p = lista.findParam(QLatin1String(t.nome)); p && p->dataType() == db::FieldType::Unknown)
            p->setDataType(t.tipo);
}

// Makes the text to bind from the word typed: case first, then trimming, then the wildcards of the
// operator. With upper case, " boi " gives "%BOI%" for "Contendo", "BOI%" for "Iniciado" and
// "%BOI" for "Finalizado"; a comparison operator gives plain "BOI".
QString palavraPesquisa(const PesquisaTitulos& p)
{
    QString w = p.palavra;
    if (p.caixa == PesquisaTitulos::Caixa::Maiusculas)
        w = w.toUpper();
    else if (p.caixa == PesquisaTitulos::Caixa::Minusculas)
        w = w.toLower();
    w = w.trimmed();
    if (p.operador == QLatin1String("Contendo"))
        return QLatin1Char('%') + w + QLatin1Char('%');
    if (p.operador == QLatin1String("Iniciado"))
        return w + QLatin1Char('%');
    if (p.operador == QLatin1String("Finalizado"))
        return QLatin1Char('%') + w;
    return w;
}

// A code as text: a number without decimals.
QString textoCodigo(const db::Field& c)
{
    if (c.isNull())
        return {};
    // The cast drops any fraction and avoids a decimal or exponent form: 341.0 becomes "341".
    if (c.dataType() == db::FieldType::Float || c.dataType() == db::FieldType::Integer)
        return QString::number(qlonglong(c.asFloat()));
    return c.asString();
}

// Adds the search to a statement whose other sections are already set: switches on the section of
// the field, puts the operator into it and binds the word to the field's parameter.
void aplicaPesquisa(db::Query& lista, const PesquisaTitulos& p)
{
    // A blank word or an index outside the table means no search, and the statement stays as it
    // was.
    if (p.palavra.trimmed().isEmpty() || p.campo < 0 || p.campo >= int(std::size(camposTitulos)))
        return;
    const CampoPesquisa& c = camposTitulos[p.campo];
    // The index is padded to two digits to match the section names: field 9 gives "CRITERIO-09".
    // Field 1 gives "CRITERIO-01" with the parameter CHAVE, the same pair the caller's key uses,
    // so a search by it replaces the key bound before.
    const QString secao = QStringLiteral("CRITERIO-%1").arg(p.campo, 2, 10, QLatin1Char('0'));
    QStringList sql = lista.sql();
    core::alternaMacrosSQL(sql, {secao}, true);
    aplicaOperadorCriterio(sql, secao, p.operador);
    lista.sql() = sql;
    const QString w = palavraPesquisa(p);
    db::Param& param = lista.paramByName(QLatin1String(c.parametro));
    switch (c.tipo) {
    case TipoPesquisa::Texto: param.setAsString(w); break;
    case TipoPesquisa::TextoConvertido: param.setAsImplicitString(w); break;
    // The word must reach this conversion without wildcards, which holds as long as the operator
    // is one of the comparisons offered for numbers and dates.
    case TipoPesquisa::Numero: param.setAsFloat(db::convert::toFloat(db::convert::fromUserText(w, db::FieldType::Float))); break;
    case TipoPesquisa::Data: param.setAsDate(db::convert::toDate(db::convert::fromUserText(w, db::FieldType::Date))); break;
    }
}

} // namespace

const QStringList& camposPesquisaTitulos()
{
    // Built once from the table, in its order. Moving an entry of camposTitulos changes its
    // section number too, so the sections in the SQL text would have to move with it.
    static const QStringList l = [] {
        QStringList r;
        for (const CampoPesquisa& c : camposTitulos)
            r << QString::fromUtf8(c.legenda);
        return r;
    }();
    return l;
}

QStringList operadoresPesquisaTitulos(int campo)
{
    // Numbers and dates get no likeness operators because the "%" these add would stop the word
    // from being read as a number or date. An index outside the table gets both lists.
    if (campo >= 0 && campo < int(std::size(camposTitulos)) &&
        (camposTitulos[campo].tipo == TipoPesquisa::Numero || camposTitulos[campo].tipo == TipoPesquisa::Data))
        return operadoresComparacao;
    return operadoresSemelhanca + operadoresComparacao;
}

void aplicaOperadorCriterio(QStringList& sql, const QString& secao, const QString& operador)
{
    // The operator is written into the SQL text itself and not bound as a parameter, so a text
    // found in neither list raises before any line is changed.
    QString novo;
    if (operadoresSemelhanca.contains(operador))
        novo = QStringLiteral("LIKE");
    else if (operadoresComparacao.contains(operador))
        novo = operador;
    else
        throw Error(QStringLiteral("Operador de pesquisa desconhecido: %1").arg(operador));
    const QString inicio = QStringLiteral("/*") + secao + QStringLiteral("(I)*/");
    for (QString& linha : sql) {
        const qsizetype i = linha.indexOf(inicio);
        if (i < 0)
            continue;
        const qsizetype f = linha.indexOf(QStringLiteral("/*") + secao + QStringLiteral("(F)*/"), i);
        // Without an end mark on the same line the part runs to the end of the line, as a length
        // of -1 means for mid.
        QString meio = linha.mid(i + inicio.size(), f < 0 ? -1 : f - i - inicio.size());
        // Only an equals sign with a space on both sides is replaced, so "A=B", "<=" and ">="
        // inside a section are left alone.
        meio.replace(QStringLiteral(" = "), QLatin1Char(' ') + novo + QLatin1Char(' '));
        linha = linha.left(i + inicio.size()) + meio + (f < 0 ? QString() : linha.mid(f));
    }
}

int restringeTitulosUsuario(const QString& usuario)
{
    const QVariant v = core::buscaCampo("KAVRO_RH.FUNCIONARIO", "VISUALIZAR_TITULO_PAGAR", "USERNAME", "", usuario.trimmed());
    return db::convert::toFloat(v) == 0 ? 1 : 0;
}

void preparaListaTitulos(db::Query& lista, const PesquisaTitulos* pesquisa)
{
    // The text is written back to the dataset further down and so still carries the switches of
    // the previous open; turning every section off first keeps an old status or company filter
    // from staying on.
    QStringList sql = lista.sql();
    core::alternaMacrosSQL(sql, secoesListaTitulos(), false);
    const auto liga = [&sql](const char* nome) { core::alternaMacrosSQL(sql, {QLatin1String(nome)}, true); };
    const QString usuario = core::usuarioAtual().trimmed();
    if (restringeTitulosUsuario(usuario) == 1)
        liga("CRITERIO-U");
    liga("CRITERIO-U2");
    // A parameter the statement lacks counts as 0 here, and as not "S" in the next helper, so its
    // section simply stays off.
    const auto numero = [&lista](const char* nome) {
        const db::Param* p = lista.findParam(QLatin1String(nome));
        return p ? db::convert::toFloat(p->value()) : 0.0;
    };
    const auto sim = [&lista](const char* nome) {
        const db::Param* p = lista.findParam(QLatin1String(nome));
        return p && p->value().toString() == QLatin1String("S");
    };
    if (numero("EMPRESA") != 0)
        liga("CRITERIO-E");
    if (numero("RETORNO_PAGFOR") == 1)
        liga("CRITERIO-R");
    // A key takes the place of the status boxes: with CHAVE set, ABERTO, LIQUIDADO and VENCIDO are
    // not looked at, and the title is found whatever its status.
    if (numero("CHAVE") != 0) {
        liga("CRITERIO-01");
    } else {
        // Each handled combination has its own sections: open alone gives A and B, open with
        // overdue A, open with settled F. With all three boxes on, or none, no status section is
        // switched on and the list is not narrowed by status.
        const bool a = sim("ABERTO"), l = sim("LIQUIDADO"), v = sim("VENCIDO");
        if (a && !l && !v) {
            liga("CRITERIO-A");
            liga("CRITERIO-B");
        } else if (a && l && !v) {
            liga("CRITERIO-F");
        } else if (a && !l && v) {
            liga("CRITERIO-A");
        } else if (!a && l && !v) {
            liga("CRITERIO-D");
        } else if (!a && l && v) {
            liga("CRITERIO-C");
        } else if (!a && !l && v) {
            liga("CRITERIO-A");
            liga("CRITERIO-C");
        }
    }
    // Must come before aplicaPesquisa, which reads the text back from the dataset and adds its own
    // section; written later, this assignment would undo the search.
    lista.sql() = sql;
    lista.paramByName(QStringLiteral("HOJE")).setAsDate(core::dataServidor().date());
    lista.paramByName(QStringLiteral("USUARIO")).setAsString(usuario);
    if (pesquisa)
        aplicaPesquisa(lista, *pesquisa);
    // Comes last so that it only types what neither the caller nor the steps above have bound.
    tipaParametrosLista(lista);
}

// Adds the calculated columns and hooks their computation. The handler keeps a pointer to this
// object, so the object must stay in place and live as long as the dataset can still calculate.
void ValoresListaTitulos::declara(db::Query& lista)
{
    for (const char* c : {"VALOR_LIQUIDO", "VALOR_ATUALIZADO", "VALOR_ATUALIZADO_DOLAR", "VALOR_LIQUIDO_DOLAR", "VALOR_ABERTO"})
        lista.addCalculatedField(QLatin1String(c), db::FieldType::Float);
    for (const char* c : {"COTACAO_DIA", "DESCRICAO_MODALIDADE_PAGAMENTO", "CODIGO_BANCO_PAGAMENTO", "CODIGO_AGENCIA_PAGAMENTO",
                          "NUMERO_CONTA_PAGAMENTO", "DOCUMENTO_PAGAMENTO", "CODIGO_BANCO_FAVORECIDO_CCE", "AGENCIA_FAVORECIDO_CCE",
                          "CONTA_FAVORECIDO_CCE"})
        lista.addCalculatedField(QLatin1String(c), db::FieldType::String, 200);
    lista.autoCalcFields = false;
    lista.onCalcFields = [this](db::Query& q) { calculaLinha(q); };
}

namespace {

// The columns of the calculation, in the order of `colunasCalculo`.
enum ColunaCalculo {
    // Each name is a position in `colunas_`, which calcula fills by walking colunasCalculo; a new
    // column therefore goes into both lists at the same place.
    cChave, cIndice, cMoedaNacional, cCotacaoHoje, cValor, cHoje, cValorLiquido, cValorAtualizado, cValorAtualizadoDolar,
    cValorLiquidoDolar, cValorAberto, cCotacaoDia, cDescricaoModalidadePagamento, cQtdModalidades, cDescricaoModalidade,
    cCodigoBancoPagamento, cQtdBancos, cBancoPagamento, cCodigoAgenciaPagamento, cQtdAgencias, cAgenciaPagamento,
    cNumeroContaPagamento, cQtdContas, cContaPagamento, cDocumentoPagamento, cQtdDocumentos, cEspeciePagamento,
    cDocumentoMovimento, cCodigoBancoFavorecidoCce, cBancoFav, cNomeBancoFav, cAgenciaFavorecidoCce, cCodigoAgenciaFav,
    cDigitoAgenciaCce, cContaFavorecidoCce, cContaCorrenteFav, cDigitoContaFavorecidoCce
};
const char* const colunasCalculo[] = {
    "SEQUENCIAL_TITULO_PAGAR", "CODIGO_INDICE", "MOEDA_NACIONAL", "COTACAO_HOJE", "VALOR", "P_HOJE", "VALOR_LIQUIDO",
    "VALOR_ATUALIZADO", "VALOR_ATUALIZADO_DOLAR", "VALOR_LIQUIDO_DOLAR", "VALOR_ABERTO", "COTACAO_DIA",
    "DESCRICAO_MODALIDADE_PAGAMENTO", "QTD_MODALIDADES", "DESCRICAO_MODALIDADE", "CODIGO_BANCO_PAGAMENTO", "QTD_BANCOS",
    "BANCO_PAGAMENTO", "CODIGO_AGENCIA_PAGAMENTO", "QTD_AGENCIAS", "AGENCIA_PAGAMENTO", "NUMERO_CONTA_PAGAMENTO", "QTD_CONTAS",
    "CONTA_PAGAMENTO", "DOCUMENTO_PAGAMENTO", "QTD_DOCUMENTOS", "ESPECIE_PAGAMENTO", "DOCUMENTO_MOVIMENTO",
    "CODIGO_BANCO_FAVORECIDO_CCE", "BANCO_FAV", "NOME_BANCO_FAV", "AGENCIA_FAVORECIDO_CCE", "CODIGO_AGENCIA_FAV",
    "DIGITO_AGENCIA_CCE", "CONTA_FAVORECIDO_CCE", "CONTA_CORRENTE_FAV", "DIGITO_CONTA_FAVORECIDO_CCE"};
// Catches a column added to only one of the lists. It compares the lengths alone, so two names in
// a different order would pass and swap their values.
static_assert(std::size(colunasCalculo) == cDigitoContaFavorecidoCce + 1);

} // namespace

// Finds the columns' positions, collects the keys of all rows, reads their amounts in a single
// call and then has the rows computed. One call for the whole result saves a query per title.
void ValoresListaTitulos::calcula(db::Query& lista)
{
    valores_.clear();
    colunas_.clear();
    // From here on `colunas_` is no longer empty, which is what lets calculaLinha work; the
    // recalculation at the end depends on it.
    for (const char* c : colunasCalculo)
        colunas_ << lista.fieldByName(QLatin1String(c)).index();
    QList<qint64> chaves;
    chaves.reserve(lista.recordCount());
    // This reference is taken once, and readRow makes it show the key of row i inside the
    // callback.
    const db::Field& chave = lista.field(colunas_[cChave]);
    for (int i = 0; i < lista.recordCount(); ++i)
        lista.readRow(i, [&] { chaves << qint64(chave.asFloat()); });
    // Takes the same day the statement was opened with, so amounts and rows agree; the
    // workstation's date serves only when HOJE holds no valid date.
    const QDate hoje = db::convert::toDate(lista.paramByName(QStringLiteral("HOJE")).value());
    const auto lidos = dbpackages::PKG_TITULO_PAGAR::valoresTitulos(lista.database(), chaves, hoje.isValid() ? hoje : QDate::currentDate());
    for (auto it = lidos.cbegin(); it != lidos.cend(); ++it)
        valores_.insert(it.key(), {it->pago, it->liquidado, it->aberto, it->liquido, it->atualizado});
    // the calculated columns now over the values read: the load left them empty
    if (lista.recordCount() > 0)
        lista.recalculateFields();
}

// Refreshes the amounts of the current title alone, leaving those of the others as read at the
// open. A closed or empty list is left untouched.
void ValoresListaTitulos::releTitulo(db::Query& lista)
{
    if (!lista.active() || lista.isEmpty())
        return;
    // No positions yet means the amounts of this open were never read, so the whole list is
    // computed instead of one title.
    if (colunas_.isEmpty()) {
        calcula(lista);
        return;
    }
    const qint64 chave = qint64(lista.field(colunas_[cChave]).asFloat());
    const QDate hoje = db::convert::toDate(lista.paramByName(QStringLiteral("HOJE")).value());
    const auto lidos = dbpackages::PKG_TITULO_PAGAR::valoresTitulos(lista.database(), {chave}, hoje.isValid() ? hoje : QDate::currentDate());
    // The old amounts go first: if the read returns nothing for the title, its row then shows
    // zeros and not the earlier figures.
    valores_.remove(chave);
    for (auto it = lidos.cbegin(); it != lidos.cend(); ++it)
        valores_.insert(it.key(), {it->pago, it->liquidado, it->aberto, it->liquido, it->atualizado});
    lista.recalculateFields();
}

// Computes one row from its own fields and the amounts held for its key. It runs from the
// dataset's calculation event and does no query of its own.
void ValoresListaTitulos::calculaLinha(db::Query& q)
{
    // While the open loads its rows the positions are cleared, so the row is left empty here until
    // calcula has read the amounts.
    if (colunas_.isEmpty())
        return;
    const auto f = [&](ColunaCalculo c) -> db::Field& { return q.field(colunas_[c]); };
    // A key without amounts yields a default entry, all zeros.
    const Valores v = valores_.value(qint64(f(cChave).asFloat()));
    const bool estrangeira = f(cIndice).asFloat() != f(cMoedaNacional).asFloat();
    const double cotacao = f(cCotacaoHoje).asFloat();
    // Rounded to cents before it is subtracted, so the remainder is exact to the cent before the
    // quote multiplies it.
    const double liquidado = Redonda(v.liquidado, 2);
    f(cValorLiquido).setAsFloat(v.atualizado);
    // For a title in a foreign currency the remainder is taken in that currency and then
    // converted: VALOR 1000 with 400 settled at a quote of 5 gives 600 in the next column and 3000
    // here. A title in national currency goes the other way: 3000 updated at 5 gives 600 there, or
    // 0 when the quote is 0, which avoids the division.
    f(cValorAtualizado).setAsFloat(estrangeira ? (f(cValor).asFloat() - liquidado) * cotacao : v.atualizado);
    f(cValorAtualizadoDolar).setAsFloat(estrangeira ? f(cValor).asFloat() - liquidado : (cotacao != 0 ? v.atualizado / cotacao : 0));
    f(cValorLiquidoDolar).setAsFloat(liquidado);
    f(cValorAberto).setAsFloat(v.aberto);
    const QDate hoje = db::convert::toDate(f(cHoje).value());
    f(cCotacaoDia).setAsString(hoje.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
                               format::formatFloat(QStringLiteral("0.000"), cotacao));
    f(cDescricaoModalidadePagamento)
        .setValue(f(cQtdModalidades).asFloat() > 1 ? QVariant(QStringLiteral("DIVERSAS")) : f(cDescricaoModalidade).value());
    // Several payments cannot be shown in one cell, so a count above 1 gives the word for
    // "various"; otherwise the single value is shown, or "0" when it is null. Three banks give
    // "DIVERSOS", one bank 341 gives "341". The word is passed in because its gender follows the
    // column.
    const auto variosOuValor = [&](ColunaCalculo qtd, ColunaCalculo valor, const char* varios) {
        if (f(qtd).asFloat() > 1)
            return QString::fromLatin1(varios);
        const db::Field& c = f(valor);
        return c.isNull() ? QStringLiteral("0") : textoCodigo(c);
    };
    f(cCodigoBancoPagamento).setAsString(variosOuValor(cQtdBancos, cBancoPagamento, "DIVERSOS"));
    f(cCodigoAgenciaPagamento).setAsString(variosOuValor(cQtdAgencias, cAgenciaPagamento, "DIVERSAS"));
    f(cNumeroContaPagamento).setAsString(variosOuValor(cQtdContas, cContaPagamento, "DIVERSAS"));
    // Exactly one document shows its kind in brackets before the number, as in "(X) 123"; a count
    // of 0 shows "0".
    if (f(cQtdDocumentos).asFloat() > 1)
        f(cDocumentoPagamento).setAsString(QStringLiteral("DIVERSOS"));
    else if (f(cQtdDocumentos).asFloat() == 1)
        f(cDocumentoPagamento).setAsString(QStringLiteral("(") + f(cEspeciePagamento).asString() + QStringLiteral(") ") +
                                           f(cDocumentoMovimento).asString());
    else
        f(cDocumentoPagamento).setAsString(QStringLiteral("0"));
    // The hyphen is left out only when both parts are empty; with one part missing it stays, as in
    // "1234-".
    const auto hifen = [](const QString& a, const QString& b) { return a.isEmpty() && b.isEmpty() ? QString() : a + QLatin1Char('-') + b; };
    f(cCodigoBancoFavorecidoCce).setAsString(hifen(textoCodigo(f(cBancoFav)), f(cNomeBancoFav).asString()));
    f(cAgenciaFavorecidoCce).setAsString(hifen(f(cCodigoAgenciaFav).asString(), f(cDigitoAgenciaCce).asString()));
    f(cContaFavorecidoCce).setAsString(hifen(f(cContaCorrenteFav).asString(), f(cDigitoContaFavorecidoCce).asString()));
}

// Wires the dataset once, before its first open. The event handlers hold `valores` by reference
// and the dataset is given the address of `upd`, so both must outlive its use; `pesquisa` is
// copied into the handler.
void montaListaTitulosPagar(db::Query& lista, db::UpdateSQL& upd, ValoresListaTitulos& valores, IEstadoTituloPagar& estado,
                            std::function<PesquisaTitulos()> pesquisa)
{
    lista.sql() = sqlListaTitulosPagar();
    montaUpdateTituloPagar(upd);
    lista.setCachedUpdates(true);
    lista.setUpdateObject(&upd);
    lista.keyFields = QStringList{QStringLiteral("SEQUENCIAL_TITULO_PAGAR")};
    valores.declara(lista);
    instalaRegrasTituloPagar(lista, estado);
    // The search is asked for at each open, so the list follows what the box holds at that moment.
    // The positions are cleared before the load starts, otherwise its rows would be computed with
    // the previous open's amounts.
    lista.beforeOpen = [pesquisa, &valores](db::Query& q) {
        valores.aguardaValores();
        if (pesquisa) {
            const PesquisaTitulos p = pesquisa();
            preparaListaTitulos(q, &p);
        } else {
            preparaListaTitulos(q, nullptr);
        }
    };
    // The amounts are read first, so that aposAbrir runs on a list whose calculated columns are
    // already filled.
    lista.afterOpen = [&valores](db::Query& q) {
        valores.calcula(q);
        aposAbrir(q);
    };
}

} // namespace kavro::payables
