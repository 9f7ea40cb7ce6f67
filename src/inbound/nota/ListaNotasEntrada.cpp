/*
 * Supplies what an invoice list shows beyond its raw columns: calculated texts, number masks,
 * headings, colours and the reading of situation letters. calculaTextosListaNota adds the
 * calculated fields and a handler that, for each row, passes the row's values to the text
 * functions and stores their results. Those functions work on plain values and can be called
 * without a dataset. The lookup tables are constant, so calls share no changing state.
 */
#include "inbound/nota/ListaNotasEntrada.h"

#include "dbpackages/KAVRO_NFE.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QHash>

namespace kavro::inbound {
namespace {

// Cuts to the size declared for the two description fields. Null is returned as it is, so a
// missing description stays Null rather than becoming an empty text.
QVariant ate255(const QVariant& v)
{
    if (v.isNull())
        return v;
    return db::convert::toString(v).left(255);
}

// An emitter code of 0 is the plant itself. Null is ruled out first, so a row with no NF-e emitter
// is not taken for code 0.
bool emitidaPelaPlanta(const QVariant& emitente)
{
    return !emitente.isNull() && db::convert::toFloat(emitente) == 0;
}

} // namespace

// Chooses which situation speaks for the row: the NF-e's, described as "NF", when the plant issued
// it; otherwise, a Null emitter included, the entry invoice's own, described as "NE".
QVariant descricaoSituacaoLista(const QVariant& situacaoNota, const QVariant& situacaoNfe, const QVariant& emitenteNfe)
{
    // the state of the plant's own NF-e reads in capitals, as the situations of the other rows
    if (emitidaPelaPlanta(emitenteNfe)) {
        // A Null description skips the upper-casing, because converting it to text would turn it
        // into an empty string.
        const QVariant estado = dbpackages::KAVRO_NFE::DESCRICAO_SITUACAO(situacaoNfe, QStringLiteral("NF"));
        return ate255(estado.isNull() ? estado : QVariant(estado.toString().toUpper()));
    }
    return ate255(dbpackages::KAVRO_NFE::DESCRICAO_SITUACAO(situacaoNota, QStringLiteral("NE")));
}

// Only documents the plant issued have an emission form here; other rows get Null. For the plant's
// own, a Null form is described as form 1.
QVariant descricaoFormaEmissaoLista(const QVariant& formaEmissaoNfe, const QVariant& emitenteNfe)
{
    if (!emitidaPelaPlanta(emitenteNfe))
        return {};
    return ate255(dbpackages::KAVRO_NFE::DESCRICAO_FORMA_EMISSAO(formaEmissaoNfe.isNull() ? QVariant(1) : formaEmissaoNfe));
}

// Joins user and creation time, and returns Null only when both are missing. The date and time
// take 16 characters and the space one, which leaves 43 for the user in the 60 declared for
// CRIACAO.
QVariant textoCriacao(const QVariant& usuario, const QVariant& criacao)
{
    const QString quem = db::convert::toString(usuario).trimmed();
    const QDateTime quando = criacao.isNull() ? QDateTime() : db::convert::toDateTime(criacao);
    if (quem.isEmpty() && !quando.isValid())
        return {};
    // the minutes, not the month, after the hour
    const QString data = quando.isValid() ? quando.toString(QStringLiteral("dd/MM/yyyy hh:mm")) : QString();
    // The outer trim removes the joining space when one side is empty, so a user alone or a date
    // alone shows without a stray blank.
    return (quem + QLatin1Char(' ') + data).trimmed();
}

// The list's query has to bring SITUACAO, SITUACAO_NFE, EMITENTE_NFE, FORMA_EMISSAO_NFE,
// USUARIO_CRIACAO_NFE and DATA_CRIACAO_NFE, since the handler reads them on each row it
// calculates. The handler captures nothing and works on the query passed to it.
void calculaTextosListaNota(db::Query& lista)
{
    lista.addCalculatedField(QStringLiteral("DESC_SITUACAO"), db::FieldType::String, 255);
    lista.addCalculatedField(QStringLiteral("DESC_FORMA_EMISSAO"), db::FieldType::String, 255);
    lista.addCalculatedField(QStringLiteral("CRIACAO"), db::FieldType::String, 60);
    // the names as literals of static text: a list calculates some thousands of rows
    lista.onCalcFields = [](db::Query& q) {
        q.fieldByName(QStringLiteral("DESC_SITUACAO"))
            .setValue(descricaoSituacaoLista(q.fieldByName(QStringLiteral("SITUACAO")).value(),
                                             q.fieldByName(QStringLiteral("SITUACAO_NFE")).value(),
                                             q.fieldByName(QStringLiteral("EMITENTE_NFE")).value()));
        q.fieldByName(QStringLiteral("DESC_FORMA_EMISSAO"))
            .setValue(descricaoFormaEmissaoLista(q.fieldByName(QStringLiteral("FORMA_EMISSAO_NFE")).value(),
                                                 q.fieldByName(QStringLiteral("EMITENTE_NFE")).value()));
        q.fieldByName(QStringLiteral("CRIACAO"))
            .setValue(textoCriacao(q.fieldByName(QStringLiteral("USUARIO_CRIACAO_NFE")).value(),
                                   q.fieldByName(QStringLiteral("DATA_CRIACAO_NFE")).value()));
    };
}

// Each field is looked up and skipped when absent, so lists with different columns can share this
// function.
void formataListaNota(db::Query& lista, const QString& mascaraNumero)
{
    // An empty mask leaves the number's formats untouched.
    if (!mascaraNumero.isEmpty())
        if (db::Field* numero = lista.findField(QStringLiteral("NOTA_ENTRADA")))
            numero->displayFormat = numero->editFormat = mascaraNumero;
    for (const char* campo : {"TOTAL_PRODUTOS", "DESCONTOS", "FRETE", "DESPESAS_ACESSORIAS", "VALOR_TOTAL", "VALOR_IPI",
                              "VALOR_SERVICO", "VALOR_TITULO", "VALORTOTAL"})
        if (db::Field* f = lista.findField(QString::fromLatin1(campo)))
            f->displayFormat = QStringLiteral("###,###,##0.00");
    for (const char* campo : {"SUBSTITUICAO_ICMS", "PESO_BRUTO", "PESO_LIQUIDO", "QUANTIDADE_VOLUMES"})
        if (db::Field* f = lista.findField(QString::fromLatin1(campo)))
            f->displayFormat = QStringLiteral(",0.00");
    // The groups add up to the 44 digits of an NF-e access key: 2, 4, the 14 of the CNPJ, 2, 3, 9,
    // 9 and 1. Only the edit format is set.
    if (db::Field* chave = lista.findField(QStringLiteral("CHAVE_ACESSO_NFE")))
        chave->editFormat = QStringLiteral("99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_");
    // the species is read without case ("NFe" of an import, "NFE" typed): the list shows it one way
    if (db::Field* especie = lista.findField(QStringLiteral("ESPECIE")))
        especie->onGetText = [](const db::Field& f, bool exibe) { return exibe ? f.asString().toUpper() : f.asString(); };
}

// Knows six letters. Any other, "O" and "L" included, gives no legend, where caixaDaSituacao would
// fall back to Fechadas; the caller has to handle the empty result.
std::optional<CaixaSituacao> legendaExportacaoXml(const QString& situacao)
{
    static const QHash<QString, CaixaSituacao> legendas{
        {"D", CaixaSituacao::Divergentes}, {"A", CaixaSituacao::Abertas},    {"F", CaixaSituacao::Fechadas},
        {"V", CaixaSituacao::Advertencia}, {"C", CaixaSituacao::Canceladas}, {"R", CaixaSituacao::Denegadas}};
    const auto it = legendas.constFind(situacao.trimmed().toUpper());
    if (it == legendas.cend())
        return std::nullopt;
    return *it;
}

// Code 0 stands for all companies and ignores the name. Otherwise 7 gives "( 07) " before the
// name, 123 gives "( 123) " and -5 gives "(-05) ".
QString rotuloEmpresa(double codigo, const QString& nome)
{
    if (codigo == 0)
        return QStringLiteral("<Todas>");
    // Drops any fraction of the code, so the label is made from a whole number.
    const qlonglong n = qlonglong(codigo);
    // the number as the database's "09" mask writes it: the sign's place, then two digits; wider
    // codes keep all their digits
    const QString numero = (n < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + QString::number(qAbs(n)).rightJustified(2, u'0');
    return QStringLiteral("(") + numero + QStringLiteral(") ") + nome;
}

QString letraDaCaixa(CaixaSituacao caixa)
{
    static const char* const letras[] = {"D", "V", "I", "C", "R", "F", "O", "L"};
    return QString::fromLatin1(letras[int(caixa)]);
}

// Blanks and case do not matter: " a " is Abertas. An empty or unknown letter counts as Fechadas,
// so there is always a box to return.
CaixaSituacao caixaDaSituacao(const QString& situacao)
{
    static const QHash<QString, CaixaSituacao> caixas{
        {"D", CaixaSituacao::Divergentes}, {"A", CaixaSituacao::Abertas},   {"F", CaixaSituacao::Fechadas},
        {"V", CaixaSituacao::Advertencia}, {"C", CaixaSituacao::Canceladas}, {"R", CaixaSituacao::Denegadas},
        {"O", CaixaSituacao::AgAnalise},   {"L", CaixaSituacao::Analisado}};
    return caixas.value(situacao.trimmed().toUpper(), CaixaSituacao::Fechadas);
}

// The name is picked by the enumerator's numeric value, 0 giving "ABERTA" and 7 "ANALISADO".
// Reordering or inserting enumerators needs the same change in this array.
QString parametroDaCaixa(CaixaSituacao caixa)
{
    static const char* const nomes[] = {"ABERTA",    "ADVERTENCIA", "DIVERGENTE", "CANCELADA",
                                        "DENEGADA", "FECHADA",     "AG_ANALISE", "ANALISADO"};
    return QString::fromLatin1(nomes[int(caixa)]);
}

// Reads a colour given by name or as "$" and eight hex digits, ignoring case and outer blanks. The
// system names, such as CLWINDOW, have fixed values here and do not follow the desktop's theme.
QColor corDaTela(const QString& nome)
{
    // Values are 0xRRGGBB, the reverse of the "$" form's order. They carry no alpha, which QColor
    // ignores when built from a QRgb, so the colours come out opaque.
    static const QHash<QString, QRgb> cores{
        {"CLBLACK", 0x000000},  {"CLMAROON", 0x800000}, {"CLGREEN", 0x008000},   {"CLOLIVE", 0x808000},
        {"CLNAVY", 0x000080},   {"CLPURPLE", 0x800080}, {"CLTEAL", 0x008080},    {"CLGRAY", 0x808080},
        {"CLSILVER", 0xC0C0C0}, {"CLRED", 0xFF0000},    {"CLLIME", 0x00FF00},    {"CLYELLOW", 0xFFFF00},
        {"CLBLUE", 0x0000FF},   {"CLFUCHSIA", 0xFF00FF}, {"CLAQUA", 0x00FFFF},   {"CLWHITE", 0xFFFFFF},
        {"CLWINDOWTEXT", 0x000000}, {"CLWINDOW", 0xFFFFFF}, {"CLMENU", 0xF0F0F0}, {"CLBTNFACE", 0xF0F0F0},
        {"CLGRAYTEXT", 0x6D6D6D}, {"CLHIGHLIGHT", 0x0078D7}, {"CLHIGHLIGHTTEXT", 0xFFFFFF}};
    const QString n = nome.trimmed().toUpper();
    if (const auto it = cores.constFind(n); it != cores.constEnd())
        return QColor(*it);
    // "$00BBGGRR": blue, green and red in that order
    if (n.startsWith(u'$') && n.size() == 9) {
        bool ok = false;
        // "$000080FF" reads as 0x000080FF: the low byte FF is red, 80 is green and 00 is blue, an
        // orange. The top byte is not used.
        const uint v = n.mid(1).toUInt(&ok, 16);
        if (ok)
            return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
    }
    // Reached by unknown names, an empty text, a wrong length or digits that are not hexadecimal.
    return QColor(Qt::black);
}

// Either mark is enough. Both comparisons are exact, so case and blanks count: "sim" or a plain
// "Sim" in `mde` does not match.
bool ofereceHistoricoManifesto(const QString& importadaD, const QString& mde)
{
    return importadaD == QLatin1String("Sim") || mde == QLatin1String("Sim/Confirmado");
}

// DESC_SITUACAO and DESC_FORMA_EMISSAO exist only once calculaTextosListaNota has added them to
// the list; the other names must come from its query.
std::vector<db::DatasetColumn> colunasListaNota()
{
    return {{"CODIGO_EMPRESA", "Emp."},
            {"CODIGO_MODELO_DOCUMENTO", "Mod."},
            {"ESPECIE", "Esp."},
            {"SERIE", "Série"},
            {"NOTA_ENTRADA", "Documento"},
            {"DESC_SITUACAO", "Situação"},
            {"DESC_FORMA_EMISSAO", "Modo"},
            {"SEQUENCIAL_CATEGORIA_ENTRADA", "Categoria"},
            {"CODIGO_CLIENTE_FORNECEDOR", "Remetente"},
            {"NOME_CLIENTE_FORNECEDOR", "Razão Social"},
            {"DATA_EMISSAO", "Emissão"},
            {"DATA_ENTRADA", "Entrada"},
            {"VALOR_TOTAL", "Valor Total"},
            {"CHAVE_ACESSO_NFE", "Chave de Acesso"}};
}

} // namespace kavro::inbound
