// The release forms of the fixed-list banks: each item's code and effects on the row, in insert and
// in edit; the stored texts; Santander's supplier bank and remark; the small groups; PIX keys.
#include "payables/ChavePixModalidade.h"
#include "payables/FormasLancamentoBanco.h"
#include "payables/GruposPaginasBanco.h"

#include "platform/ui/DialogService.h"
#include "Fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// The row, the title and the supplier as maps; a column never written reads Null.
class LinhaForma : public LinhaAbasBanco {
public:
    // Edit is the default; tests of a new row set Insercao, which makes the forms write more
    // default values.
    EstadoLinhaAba estadoLinha = EstadoLinhaAba::Edicao;
    // Only linha is ever written by the code under test, through grava. The title and the supplier
    // are read-only to it, and a test fills them when a form takes data from there.
    std::map<QString, QVariant> linha, titulo, fornecedor;

    EstadoLinhaAba estado() const override { return estadoLinha; }
    QVariant campo(const QString& c) const override { return le(linha, c); }
    // Writes whatever the row's state is. The fake doesn't block a write in Consulta, so the
    // browse case shows that the code under test itself holds back.
    void grava(const QString& c, const QVariant& v) override { linha[c] = v; }
    QVariant campoTitulo(const QString& c) const override { return le(titulo, c); }
    std::optional<Empresa> empresaLocal(const QVariant&) override { return std::nullopt; }
    QVariant campoFornecedor(const QString& c) override { return le(fornecedor, c); }

    // True for a missing column as well as for one written as Null. Empty text is not Null, and
    // texto() reads both as an empty string, so tests of a cleared column use this one.
    bool nulo(const char* c) const { return campo(QLatin1String(c)).isNull(); }
    QString texto(const char* c) const { return campo(QLatin1String(c)).toString(); }
    // Uses find because operator[] would add the missing key, which a const map doesn't allow. A
    // missing key gives an invalid QVariant, and that counts as Null.
    static QVariant le(const std::map<QString, QVariant>& m, const QString& c)
    {
        const auto i = m.find(c);
        return i == m.end() ? QVariant() : i->second;
    }
};

class ServicosFalsos : public ServicosFormaLancamento {
public:
    // Empty unless a test sets it; a test that expects a bank from the service has to fill it
    // before the call.
    std::optional<QVariant> banco;
    // Counts the lookups, so that a test can also demand that a form makes none.
    int leituras = 0;
    std::optional<QVariant> bancoFornecedor(const QVariant&, const QVariant&) override
    {
        ++leituras;
        return banco;
    }
    // The name is built from the code, 104 giving "BANCO 104", so a test can tell which code was
    // looked up.
    QVariant nomeBanco(const QVariant& codigo) override { return QStringLiteral("BANCO ") + codigo.toString(); }
};

// One change of release form: the combo and bank it happens on, the state and columns of the row
// before it, and the columns to check after it. Columns not named in depois are not checked.
struct Caso {
    const char* nome;
    const char* combo;
    const char* banco;
    EstadoLinhaAba estado;
    // Must be the item's text character for character, including the tab that ends many of the
    // Bradesco texts; otherwise no item is found and no code is written.
    QString texto;
    std::map<QString, QVariant> antes;
    std::map<QString, QVariant> depois;   // a Null QVariant: the column must be Null; "": empty text
};

const QVariant nulo;

// Compares as text, so the number 2 matches "2", while the number 1 would not match "01". That
// keeps the leading zeros of the release codes under test.
void confere(const Caso& c, const LinhaForma& l)
{
    for (const auto& [coluna, esperado] : c.depois) {
        const QVariant v = l.campo(coluna);
        if (esperado.isNull())
            EXPECT_TRUE(v.isNull()) << c.nome << ": " << coluna.toStdString() << " = " << v.toString().toStdString();
        else
            EXPECT_EQ(v.toString(), esperado.toString()) << c.nome << ": " << coluna.toStdString();
    }
}

LinhaForma linhaDo(const Caso& c)
{
    LinhaForma l;
    l.estadoLinha = c.estado;
    l.linha = c.antes;
    // Written after antes, so the case's own bank and text win over the same columns in its
    // starting row. The bank goes in as text here; other tests store it as a number.
    l.linha[QStringLiteral("CODIGO_BANCO_MODALIDADE")] = QString::fromLatin1(c.banco);
    l.linha[QStringLiteral("DESCRICAO_MODALIDADE")] = c.texto;
    return l;
}

// The two INSS columns as a starting point. Some items keep them and others must clear both, so
// many cases begin with this pair and check what is left of it.
const std::map<QString, QVariant> inss = {{"CODIGO_PARAMETRO_PAG_INSS", "2100"}, {"ID_PARAMETRO_PAGAMENTO_INSS", 7}};
// Joins two column maps. map::insert skips a key that is already there, so on a duplicate the
// value in a wins over the one in b. The first map is taken by value, which leaves the shared maps
// such as inss unchanged.
std::map<QString, QVariant> com(std::map<QString, QVariant> a, const std::map<QString, QVariant>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

TEST(FormasLancamento, EachItemWritesItsCodeAndEffects)
{
    using E = EstadoLinhaAba;
    // A complete supplier account, for the forms that pay without one and so have to clear it: the
    // Bradesco cheque and the payment order of bank 1.
    const std::map<QString, QVariant> conta = {{"CODIGO_AGENCIA_FORNECEDOR", "1234"}, {"DIGITO_AGENCIA_FORNECEDOR", "5"},
                                               {"CONTA_CORRENTE_FORNECEDOR", "998877"}, {"DIGITO_CONTA_FORNECEDOR", "1"}};
    // The cases come in pairs where one condition decides. DARF Simples of bank 1 writes the
    // revenue code 6106 in insert, but in edit keeps the 0190 already on the row. The bills of 356
    // get FINALIDADE_DOC 98 without FGTS and 22 with PAGAMENTO_FGTS 1. Form 31 of 399 clears
    // supplier bank 399 but keeps bank 1. A text that matches no item leaves MODALIDADE_PAGAMENTO
    // as it was, though bank 356 still empties the favoured party's name.
    const std::vector<Caso> casos = {
        {"237 IPVA", "DBCBFormaLancamentoBradesco", "237", E::Edicao, "Tributo - IPVA\t", inss,
         {{"MODALIDADE_PAGAMENTO", "25"}, {"CODIGO_PARAMETRO_PAG_INSS", nulo}}},
        {"237 own bank's titles", "DBCBFormaLancamentoBradesco", "237", E::Edicao, "Liquidação de Títulos do Próprio Banco", {}, {{"MODALIDADE_PAGAMENTO", "30"}}},
        {"237 DARF keeps INSS", "DBCBFormaLancamentoBradesco", "237", E::Edicao, "Tributo - DARF Normal\t", inss,
         {{"MODALIDADE_PAGAMENTO", "16"}, {"CODIGO_PARAMETRO_PAG_INSS", "2100"}, {"ID_PARAMETRO_PAGAMENTO_INSS", 7}}},
        {"237 insert defaults", "DBCBFormaLancamentoBradesco", "237", E::Insercao, "Cadastro de favorecidos \t", {},
         {{"MODALIDADE_PAGAMENTO", "99"}, {"TIPO_CONTRIBUINTE", 2}, {"FINALIDADE_DOC", "01"}}},
        {"237 cheque clears the account", "DBCBFormaLancamentoBradesco", "237", E::Edicao, "Cheque Pagamento / Administrativo\t", conta,
         {{"MODALIDADE_PAGAMENTO", "02"}, {"CONTA_CORRENTE_FORNECEDOR", nulo}, {"CODIGO_AGENCIA_FORNECEDOR", nulo}}},
        {"356 DPVAT", "dbFormaLancamentoReal", "356", E::Edicao, "Tributo - DPVAT SP",
         {{"RAZAO_SOCIAL_FAVORECIDO", "FAVORECIDO"}, {"TIPO_PESSOA_FAVORECIDO", "J"}},
         {{"MODALIDADE_PAGAMENTO", "27"}, {"FINALIDADE_DOC", "22"}, {"NUMERO_PARCELA_NOTIFICACAO", "5"}, {"RAZAO_SOCIAL_FAVORECIDO", ""},
          {"TIPO_PESSOA_FAVORECIDO", ""}}},
        {"356 TED keeps the favoured", "dbFormaLancamentoReal", "356", E::Edicao, "TED - Mesma Titularidade",
         {{"RAZAO_SOCIAL_FAVORECIDO", "FAVORECIDO"}, {"TIPO_PESSOA_FAVORECIDO", "J"}, {"TIPO_CONTRIBUINTE", 1}},
         {{"MODALIDADE_PAGAMENTO", "43"}, {"RAZAO_SOCIAL_FAVORECIDO", "FAVORECIDO"}, {"TIPO_PESSOA_FAVORECIDO", "J"}, {"TIPO_CONTRIBUINTE", nulo}}},
        {"356 bills without FGTS", "dbFormaLancamentoReal", "356", E::Insercao, "Pagamento de Contas e Tributos com Código de Barras", {},
         {{"MODALIDADE_PAGAMENTO", "11"}, {"FINALIDADE_DOC", "98"}, {"TIPO_CONTRIBUINTE", 2}}},
        {"356 bills with FGTS", "dbFormaLancamentoReal", "356", E::Insercao, "Pagamento de Contas e Tributos com Código de Barras",
         {{"PAGAMENTO_FGTS", 1}}, {{"MODALIDADE_PAGAMENTO", "11"}, {"FINALIDADE_DOC", "22"}}},
        {"356 no item", "dbFormaLancamentoReal", "356", E::Edicao, "outro texto",
         {{"RAZAO_SOCIAL_FAVORECIDO", "FAVORECIDO"}, {"MODALIDADE_PAGAMENTO", "01"}},
         {{"MODALIDADE_PAGAMENTO", "01"}, {"RAZAO_SOCIAL_FAVORECIDO", ""}}},
        {"745 cheque keeps the branch", "dbFormaLancamentoCtb", "745", E::Edicao, "Cheque administrativo",
         {{"CODIGO_FILIAL", "0012"}, {"FINALIDADE_DOC", "1"}, {"CODIGO_COMPENSACAO", "700"}},
         {{"MODALIDADE_PAGAMENTO", "073"}, {"CODIGO_FILIAL", "0012"}, {"FINALIDADE_DOC", nulo}, {"CODIGO_COMPENSACAO", nulo}}},
        {"745 TED clears the branch", "dbFormaLancamentoCtb", "745", E::Edicao, "TED (novo)", {{"CODIGO_FILIAL", "0012"}},
         {{"MODALIDADE_PAGAMENTO", "083"}, {"CODIGO_FILIAL", nulo}}},
        {"745 DOC clears the branch", "dbFormaLancamentoCtb", "745", E::Edicao, "DOC COMPE", {{"CODIGO_FILIAL", "0012"}},
         {{"MODALIDADE_PAGAMENTO", "071"}, {"CODIGO_FILIAL", nulo}}},
        {"1 credit", "dbFormaLancamento", "1", E::Edicao, "Crédito em Conta Corrente", {{"TIPO_CONTRIBUINTE", 1}, {"ID_CONTRIBUINTE", "X"}},
         {{"MODALIDADE_PAGAMENTO", "01"}, {"CODIGO_BANCO_FORNECEDOR", 1}, {"TIPO_CONTRIBUINTE", nulo}, {"ID_CONTRIBUINTE", nulo}}},
        {"1 OP clears the bank data", "dbFormaLancamento", "1", E::Edicao, "OP à disposição",
         com(conta, {{"CODIGO_BANCO_FORNECEDOR", 1}, {"BANCO_CREDITO", "BB"}}),
         {{"MODALIDADE_PAGAMENTO", "10"}, {"CODIGO_BANCO_FORNECEDOR", nulo}, {"BANCO_CREDITO", nulo}, {"DIGITO_CONTA_FORNECEDOR", nulo}}},
        {"1 DARF Simples in insert", "dbFormaLancamento", "1", E::Insercao, "Tributo - DARF Simples", {},
         {{"MODALIDADE_PAGAMENTO", "18"}, {"FINALIDADE_DOC", "98"}, {"CODIGO_RECEITA_TRIBUTO", "6106"}, {"VALOR_RECEITA_BRUTA_ACUMULADA", 0}}},
        {"1 DARF Simples in edit", "dbFormaLancamento", "1", E::Edicao, "Tributo - DARF Simples", {{"CODIGO_RECEITA_TRIBUTO", "0190"}},
         {{"MODALIDADE_PAGAMENTO", "18"}, {"CODIGO_RECEITA_TRIBUTO", "0190"}, {"VALOR_RECEITA_BRUTA_ACUMULADA", nulo}}},
        {"341 DARF keeps INSS", "dbFormaLancamentoItau", "341", E::Edicao, "DARF NORMAL", inss,
         {{"MODALIDADE_PAGAMENTO", "16"}, {"CODIGO_PARAMETRO_PAG_INSS", "2100"}}},
        {"341 GPS clears INSS", "dbFormaLancamentoItau", "341", E::Edicao, "GPS - GUIA DA PREVIDÊNCIA SOCIAL", inss,
         {{"MODALIDADE_PAGAMENTO", "17"}, {"CODIGO_PARAMETRO_PAG_INSS", nulo}, {"ID_PARAMETRO_PAGAMENTO_INSS", nulo}}},
        {"341 DOC C", "dbFormaLancamentoItau", "341", E::Insercao, "DOC \"C\"", {},
         {{"MODALIDADE_PAGAMENTO", "03"}, {"TIPO_CONTRIBUINTE", 2}, {"FINALIDADE_DOC", "20"}}},
        {"409 own codes", "dbFormaLancamentoUnb", "409", E::Insercao, "Crédito em Conta Corrente do Unibanco", {},
         {{"MODALIDADE_PAGAMENTO", "02"}, {"FINALIDADE_DOC", "2"}, {"CODIGO_COMPENSACAO", "5"}, {"CODIGO_BANCO_FORNECEDOR", 409}}},
        {"409 DARF Simples", "dbFormaLancamentoUnb", "409", E::Edicao, "Tributo - DARF Simples", inss,
         {{"MODALIDADE_PAGAMENTO", "05"}, {"TIPO_CONTRIBUINTE", "1"}, {"FINALIDADE_DOC", "6"}, {"CODIGO_RECEITA_TRIBUTO", nulo},
          {"CODIGO_PARAMETRO_PAG_INSS", nulo}}},
        {"33 DARF clears INSS", "dbFormaLancamentoSantander", "33", E::Edicao, "Tributo - DARF Normal", inss,
         {{"MODALIDADE_PAGAMENTO", "16"}, {"CODIGO_PARAMETRO_PAG_INSS", nulo}}},
        {"33 transfers", "dbFormaLancamentoSantander", "33", E::Insercao, "Transferências para outros bancos (DOC, TED CIP e TED STR)", {},
         {{"MODALIDADE_PAGAMENTO", "03"}, {"CODIGO_COMPENSACAO", "700"}, {"FINALIDADE_DOC", "20"}}},
        {"399 other banks with 399", "DBComboBox2", "399", E::Edicao, "Liquidação de Títulos em Carteira em outros Bancos",
         {{"CODIGO_BANCO_FORNECEDOR", 399}}, {{"MODALIDADE_PAGAMENTO", "31"}, {"CODIGO_BANCO_FORNECEDOR", nulo}, {"TIPO_CONTA", 1}, {"FINALIDADE_DOC", "1"}}},
        {"399 other banks with 1", "DBComboBox2", "399", E::Edicao, "Liquidação de Títulos em Carteira em outros Bancos",
         {{"CODIGO_BANCO_FORNECEDOR", 1}}, {{"MODALIDADE_PAGAMENTO", "31"}, {"CODIGO_BANCO_FORNECEDOR", 1}}},
        {"399 credit, bank when null", "DBComboBox2", "399", E::Insercao, "Crédito Conta Corrente", inss,
         {{"MODALIDADE_PAGAMENTO", "01"}, {"CODIGO_BANCO_FORNECEDOR", 399}, {"TIPO_CONTA", 1}, {"CODIGO_PARAMETRO_PAG_INSS", nulo}}},
        {"399 federal taxes keep INSS", "DBComboBox2", "399", E::Edicao, "Arrecadação de Tributos Federais", inss,
         {{"MODALIDADE_PAGAMENTO", "34"}, {"FINALIDADE_DOC", "95"}, {"CODIGO_PARAMETRO_PAG_INSS", "2100"}}},
        {"399 blank item", "DBComboBox2", "399", E::Edicao, " ", com(inss, {{"MODALIDADE_PAGAMENTO", "01"}}),
         {{"MODALIDADE_PAGAMENTO", "01"}, {"CODIGO_PARAMETRO_PAG_INSS", "2100"}}},
        {"Pagfor credit in insert", "DBComboBox1", "237", E::Insercao, "Crédito Conta Corrente", {{"INSTRUCAO", "X"}},
         {{"MODALIDADE_PAGAMENTO", "01"}, {"INSTRUCAO", ""}, {"TIPO_DOCUMENTO", "05"}}},
        {"Pagfor TED CIP in edit", "DBComboBox1", "237", E::Edicao, "TED CIP", {}, {{"MODALIDADE_PAGAMENTO", "07"}, {"CAMPO_LIVRE", nulo}}},
        {"Pagfor TED CIP in insert", "DBComboBox1", "237", E::Insercao, "TED CIP", {}, {{"MODALIDADE_PAGAMENTO", "07"}, {"CAMPO_LIVRE", "C"}}},
        {"browse writes nothing", "dbFormaLancamentoItau", "341", E::Consulta, "IPVA", {}, {{"MODALIDADE_PAGAMENTO", nulo}}},
    };
    // Takes the boxes that a form may raise during the table; they are not checked here but in the
    // tests of the single banks.
    ui::ScopedScriptedDialogs dialogos;
    for (const Caso& c : casos) {
        LinhaForma l = linhaDo(c);
        // Gives the row the supplier's bank column even where the case names none, with Null as
        // its value. C++17 evaluates the right side of an assignment first, so count() looks
        // before operator[] on the left adds the key.
        l.linha[QStringLiteral("CODIGO_BANCO_FORNECEDOR")] = l.linha.count(QStringLiteral("CODIGO_BANCO_FORNECEDOR"))
                                                                 ? l.linha[QStringLiteral("CODIGO_BANCO_FORNECEDOR")]
                                                                 : QVariant();
        // A new model and new services for each case, so that no page or call is carried over from
        // the bank before.
        ModeloAbasBanco m;
        ServicosFalsos s;
        // The combo named in the call picks the list of items, whatever the layout says: the
        // Pagfor cases in edit pass "CNAB 240" with DBComboBox1 and still get that combo's codes.
        formaLancamentoAlterada(m, l, s, QLatin1String(c.combo), c.estado == E::Insercao ? QString() : QStringLiteral("CNAB 240"));
        confere(c, l);
    }
}

TEST(FormasLancamento, ShowOfABank1RowRewritesItsCodeOnly)
{
    LinhaForma l;
    // The row starts with code 16 although its text is DARF Simples, so the 18 expected below can
    // only come from the text. The revenue code stays at 0190, but the INSS pair is cleared, as
    // that form doesn't use it.
    l.linha = com(inss, {{"CODIGO_BANCO_MODALIDADE", 1}, {"DESCRICAO_MODALIDADE", "Tributo - DARF Simples"}, {"CODIGO_RECEITA_TRIBUTO", "0190"},
                         {"MODALIDADE_PAGAMENTO", "16"}});
    aplicaFormaLancamentoBrasil(l);
    EXPECT_EQ(l.texto("MODALIDADE_PAGAMENTO"), QStringLiteral("18"));
    EXPECT_EQ(l.texto("CODIGO_RECEITA_TRIBUTO"), QStringLiteral("0190"));
    EXPECT_TRUE(l.nulo("CODIGO_PARAMETRO_PAG_INSS"));
    EXPECT_TRUE(l.nulo("ID_PARAMETRO_PAGAMENTO_INSS"));

    // Now only the bank differs; the text is still DARF Simples. The routine must leave rows of
    // other banks alone, so the code 01 stays.
    l.linha[QStringLiteral("CODIGO_BANCO_MODALIDADE")] = 341;
    l.linha[QStringLiteral("MODALIDADE_PAGAMENTO")] = QStringLiteral("01");
    aplicaFormaLancamentoBrasil(l);
    EXPECT_EQ(l.texto("MODALIDADE_PAGAMENTO"), QStringLiteral("01"));
}

TEST(FormasLancamento, StoredTextsSelectTheirItemCharacterForCharacter)
{
    // Looks up each text of each combo and expects its own position. This also proves the texts
    // unique within a combo, since two equal texts could not both give their own index.
    for (const EscolhaFormaLancamento& e : escolhasFormaLancamento())
        for (int i = 0; i < int(e.itens.size()); ++i)
            EXPECT_EQ(itemFormaLancamento(QLatin1String(e.combo), e.itens[i].texto), i) << e.combo << " " << i;
    const QString bradesco = QStringLiteral("DBCBFormaLancamentoBradesco");
    // -1 stands for no match. The first text is a form of other banks, and the second lacks the
    // blank before the tab, so nothing is trimmed or matched in part. With the blank, the same
    // text is item 0.
    EXPECT_EQ(itemFormaLancamento(bradesco, QStringLiteral("Crédito em Conta Corrente")), -1);
    EXPECT_EQ(itemFormaLancamento(bradesco, QStringLiteral("Cadastro de favorecidos\t")), -1);
    EXPECT_EQ(itemFormaLancamento(bradesco, QStringLiteral("Cadastro de favorecidos \t")), 0);
    // The last item of this combo is a single blank and counts among the nine; choosing it writes
    // no code, as the "399 blank item" case shows.
    EXPECT_EQ(textosFormaLancamento(QStringLiteral("DBComboBox2")).last(), QStringLiteral(" "));
    EXPECT_EQ(textosFormaLancamento(QStringLiteral("DBComboBox2")).size(), 9);
    EXPECT_EQ(textosFormaLancamento(QStringLiteral("dbFormaLancamentoCtb")).size(), 5);
    EXPECT_TRUE(comboDescartaTeclas(QStringLiteral("DBComboBox1")));
    EXPECT_TRUE(comboDescartaTeclas(QStringLiteral("DBComboBox2")));
    EXPECT_FALSE(comboDescartaTeclas(QStringLiteral("dbFormaLancamento")));
    // Bank 237 has two combos and the layout decides between them: "CNAB 240" gives the Bradesco
    // one, an empty layout the Pagfor one. The std::string on the right makes this a comparison of
    // characters and not of pointers.
    EXPECT_EQ(escolhaDoBanco(QStringLiteral("237"), QStringLiteral("CNAB 240"))->combo, std::string("DBCBFormaLancamentoBradesco"));
    EXPECT_EQ(escolhaDoBanco(QStringLiteral("237"), QString())->combo, std::string("DBComboBox1"));
    // A bank without a fixed list gives a null pointer, so callers have to test the result before
    // using it.
    EXPECT_EQ(escolhaDoBanco(QStringLiteral("41"), QString()), nullptr);
}

TEST(FormasLancamento, IpvaShowsTheIpvaPageAndThePixFormsTheirPage)
{
    ui::ScopedScriptedDialogs dialogos;
    ServicosFalsos s;
    LinhaForma l;
    l.linha = {{"CODIGO_BANCO_MODALIDADE", "237"}, {"DESCRICAO_MODALIDADE", "Tributo - IPVA\t"}};
    ModeloAbasBanco m;
    formaLancamentoAlterada(m, l, s, QStringLiteral("DBCBFormaLancamentoBradesco"), QStringLiteral("CNAB 240"));
    // value_or turns a page that was never chosen into an empty text, which then fails the
    // comparison instead of throwing.
    EXPECT_EQ(m.controle(QStringLiteral("pgFormaLancBradesco")).paginaAtiva.value_or(QString()), QStringLiteral("TabIpvaBradeco"));

    // The row starts with bank data and a QR code that a PIX transfer doesn't use, and without a
    // key. The form must clear the first and take the key and its type from the supplier.
    l.linha = {{"CODIGO_BANCO_MODALIDADE", "341"}, {"DESCRICAO_MODALIDADE", "PIX TRANSFERÊNCIA"}, {"CODIGO_BANCO_FORNECEDOR", 341},
               {"BANCO_CREDITO", "ITAU"}, {"CONTA_CORRENTE_FORNECEDOR", "123"}, {"PIX_QRCODE", "000201"}};
    l.fornecedor = {{"CHAVE_PIX", "FORNECEDOR@EXEMPLO.COM"}, {"TIPO_CHAVE", "02"}};
    formaLancamentoAlterada(m, l, s, QStringLiteral("dbFormaLancamentoItau"), {});
    EXPECT_EQ(m.controle(QStringLiteral("pgFormaLancItau")).paginaAtiva.value_or(QString()), QStringLiteral("tbPIX"));
    EXPECT_EQ(l.texto("MODALIDADE_PAGAMENTO"), QStringLiteral("45"));
    EXPECT_EQ(l.texto("CHAVE_PIX"), QStringLiteral("FORNECEDOR@EXEMPLO.COM"));
    EXPECT_EQ(l.texto("TIPO_CHAVE"), QStringLiteral("02"));
    EXPECT_EQ(l.texto("FINALIDADE_DOC"), QStringLiteral("20"));
    for (const char* c : {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CONTA_CORRENTE_FORNECEDOR", "PIX_QRCODE"})
        EXPECT_TRUE(l.nulo(c)) << c;

    // a row with a key keeps it, and its type
    l.linha[QStringLiteral("CHAVE_PIX")] = QStringLiteral("12345678909");
    // Differs from the supplier's "02", so a key or type taken again from the supplier would show
    // up below.
    l.linha[QStringLiteral("TIPO_CHAVE")] = QStringLiteral("03");
    formaLancamentoAlterada(m, l, s, QStringLiteral("dbFormaLancamentoItau"), {});
    EXPECT_EQ(l.texto("CHAVE_PIX"), QStringLiteral("12345678909"));
    EXPECT_EQ(l.texto("TIPO_CHAVE"), QStringLiteral("03"));

    // The row still holds the key 12345678909 from the step before. The QR code form has to clear
    // it together with its type, where the transfer form kept it.
    l.linha[QStringLiteral("DESCRICAO_MODALIDADE")] = QStringLiteral("Pix QR-CODE");
    // The item belongs to the Bradesco combo, so the bank has to change along with the text for
    // the page to be found in pgFormaLancBradesco.
    l.linha[QStringLiteral("CODIGO_BANCO_MODALIDADE")] = QStringLiteral("237");
    formaLancamentoAlterada(m, l, s, QStringLiteral("DBCBFormaLancamentoBradesco"), QStringLiteral("CNAB 240"));
    EXPECT_EQ(l.texto("MODALIDADE_PAGAMENTO"), QStringLiteral("47"));
    EXPECT_TRUE(l.nulo("CHAVE_PIX"));
    EXPECT_TRUE(l.nulo("TIPO_CHAVE"));
    EXPECT_EQ(m.controle(QStringLiteral("pgFormaLancBradesco")).paginaAtiva.value_or(QString()), QStringLiteral("TabPix"));
}

TEST(FormasLancamento, SantanderTakesTheSuppliersBankBackAndNeedsASantanderAccount)
{
    // The common part of the row, with a full supplier account. Each block adds its form and,
    // where it matters, the supplier's bank; every block has its own row, services and dialogs.
    const std::map<QString, QVariant> base = {{"CODIGO_BANCO_MODALIDADE", 33}, {"SEQUENCIAL_TITULO_PAGAR", 157001}, {"ID_TITULO_PAGAR_MODALIDADE", 57001},
                                              {"CODIGO_AGENCIA_FORNECEDOR", "1234"}, {"DIGITO_AGENCIA_FORNECEDOR", "5"},
                                              {"CONTA_CORRENTE_FORNECEDOR", "998877"}, {"DIGITO_CONTA_FORNECEDOR", "1"}};
    {   // the first item reads nothing; a supplier at 033 gets no box
        ui::ScopedScriptedDialogs dialogos;
        ServicosFalsos s;
        LinhaForma l;
        l.linha = com(base, {{"DESCRICAO_MODALIDADE", "Crédito em Conta Corrente"}, {"CODIGO_BANCO_FORNECEDOR", 33}});
        ModeloAbasBanco m;
        formaLancamentoAlterada(m, l, s, QStringLiteral("dbFormaLancamentoSantander"), {});
        // The plain credit goes by the bank already on the row and asks the service for nothing.
        // With bank 33 there, the account stays and no box is shown.
        EXPECT_EQ(s.leituras, 0);
        EXPECT_TRUE(dialogos.shown().empty());
        EXPECT_EQ(l.texto("CODIGO_COMPENSACAO"), QStringLiteral("000"));
        EXPECT_EQ(l.texto("CONTA_CORRENTE_FORNECEDOR"), QStringLiteral("998877"));
    }
    {   // a supplier at 341: the box, then 33 and the other bank's account cleared
        ui::ScopedScriptedDialogs dialogos;
        ServicosFalsos s;
        LinhaForma l;
        l.linha = com(base, {{"DESCRICAO_MODALIDADE", "Crédito em Conta Corrente"}, {"CODIGO_BANCO_FORNECEDOR", 341}});
        ModeloAbasBanco m;
        formaLancamentoAlterada(m, l, s, QStringLiteral("dbFormaLancamentoSantander"), {});
        // Stops the test if there is no box, as the lines below read shown()[0].
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral(".:: Somente Transferência Bancária ::."));
        EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Information);
        // The bank is set to 33 and the account must go with it: agency and account belonged to
        // bank 341 and would be wrong under the new code.
        EXPECT_EQ(l.campo(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).toInt(), 33);
        for (const char* c : {"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"})
            EXPECT_TRUE(l.nulo(c)) << c;
    }
    {   // another item reads the supplier's bank and its name back
        ui::ScopedScriptedDialogs dialogos;
        ServicosFalsos s;
        // The row names no supplier bank here, so the 104 and the name "BANCO 104" can only have
        // come through the service.
        s.banco = QVariant(104);
        LinhaForma l;
        l.linha = com(base, {{"DESCRICAO_MODALIDADE", "Crédito em Conta Poupança"}});
        ModeloAbasBanco m;
        formaLancamentoAlterada(m, l, s, QStringLiteral("dbFormaLancamentoSantander"), {});
        EXPECT_EQ(s.leituras, 1);
        EXPECT_EQ(l.campo(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).toInt(), 104);
        EXPECT_EQ(l.texto("BANCO_CREDITO"), QStringLiteral("BANCO 104"));
        EXPECT_TRUE(dialogos.shown().empty());
    }
    {   // a form without mark E on a title with an electronic-payment remark: the warning, the choice stays
        ui::ScopedScriptedDialogs dialogos;
        ServicosFalsos s;
        LinhaForma l;
        l.linha = com(base, {{"DESCRICAO_MODALIDADE", "Tributo - GPS (Guia da Previdência Social)"}});
        // The remark is on the title and not on the row, so the form has to read it through
        // campoTitulo.
        l.titulo = {{"OBSERVACAO_PAGFOR", "PAGAR VIA ARQUIVO"}};
        ModeloAbasBanco m;
        formaLancamentoAlterada(m, l, s, QStringLiteral("dbFormaLancamentoSantander"), {});
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Warning);
        EXPECT_TRUE(dialogos.shown()[0].text.startsWith(QStringLiteral("Atenção! O Título possui observação Pagamento Eletrônico")));
        // The warning doesn't undo the choice: code 17 is on the row although the box was shown.
        EXPECT_EQ(l.texto("MODALIDADE_PAGAMENTO"), QStringLiteral("17"));
        // a form with mark E raises none
        dialogos.clear();
        // The title keeps its remark and only the form changes, so the missing box is due to the
        // form alone. The boxes recorded so far were cleared first, or the check below would still
        // see the first one.
        l.linha[QStringLiteral("DESCRICAO_MODALIDADE")] = QStringLiteral("Caixa \"Autenticação\"");
        formaLancamentoAlterada(m, l, s, QStringLiteral("dbFormaLancamentoSantander"), {});
        EXPECT_TRUE(dialogos.shown().empty());
        EXPECT_EQ(l.texto("MODALIDADE_PAGAMENTO"), QStringLiteral("20"));
    }
}

TEST(FormasLancamento, PagforAndHsbcChooseTheirPageThemselves)
{
    ui::ScopedScriptedDialogs dialogos;
    ServicosFalsos s;
    // Panel14 asks for another bank's data, so it shows for supplier bank 104. It stays hidden for
    // 237, the paying bank itself, and also for a Null bank, which is treated like 237.
    for (const auto& [banco, painel] : std::vector<std::pair<QVariant, bool>>{{QVariant(237), false}, {QVariant(), false}, {QVariant(104), true}}) {
        LinhaForma l;
        l.linha = {{"CODIGO_BANCO_MODALIDADE", "237"}, {"DESCRICAO_MODALIDADE", "Rastreamento de Titulo (DDA)"}, {"CODIGO_BANCO_FORNECEDOR", banco}};
        ModeloAbasBanco m;
        formaLancamentoAlterada(m, l, s, QStringLiteral("DBComboBox1"), {});
        EXPECT_EQ(l.texto("MODALIDADE_PAGAMENTO"), QStringLiteral("30"));
        EXPECT_EQ(m.visivel(QStringLiteral("Panel14")), painel) << banco.toString().toStdString();
        EXPECT_EQ(m.controle(QStringLiteral("PageControl2")).paginaAtiva.value_or(QString()), QStringLiteral("TabDDA"));
        // The page chosen must also be the one left visible: the page of the current account is
        // hidden, not just inactive.
        EXPECT_FALSE(m.visivel(QStringLiteral("TabSheet_cc")));
        // The caption is the page's own text, "Titulos" in the plural, and not a copy of the item,
        // which says "Titulo".
        EXPECT_EQ(m.controle(QStringLiteral("TabDDA")).legenda.value_or(QString()), QStringLiteral("Rastreamento de Titulos (DDA)"));
    }
    LinhaForma l;
    // CAMPO_LIVRE decides which group of purposes the DOC page shows: "D" brings
    // rgFinalidadeDocPagforD and hides the other one.
    l.linha = {{"CODIGO_BANCO_MODALIDADE", "237"}, {"DESCRICAO_MODALIDADE", "DOC - Documento Ordem de Crédito"}, {"CAMPO_LIVRE", "D"}};
    ModeloAbasBanco m;
    formaLancamentoAlterada(m, l, s, QStringLiteral("DBComboBox1"), {});
    EXPECT_EQ(m.controle(QStringLiteral("PageControl2")).paginaAtiva.value_or(QString()), QStringLiteral("TabSheet_doc"));
    EXPECT_TRUE(m.visivel(QStringLiteral("rgFinalidadeDocPagforD")));
    EXPECT_FALSE(m.visivel(QStringLiteral("rgFinalidadeDocPagfor")));
    EXPECT_FALSE(m.visivel(QStringLiteral("TabDDA")));
    EXPECT_TRUE(m.chamadas.isEmpty()) << "no set-up and no exit";

    // The model goes on from the step before while the row is replaced as a whole. Since chamadas
    // was empty until now, the single call checked below belongs to this change.
    l.linha = {{"CODIGO_BANCO_MODALIDADE", "399"}, {"DESCRICAO_MODALIDADE", "Liquidação de Títulos em Carteira de Cobrança no HSBC"}};
    formaLancamentoAlterada(m, l, s, QStringLiteral("DBComboBox2"), {});
    EXPECT_EQ(m.controle(QStringLiteral("PageControl3")).paginaAtiva.value_or(QString()), QStringLiteral("TabSheet2"));
    EXPECT_FALSE(m.visivel(QStringLiteral("TabSheet1")));
    // A title held at HSBC itself gets bank 399 without anyone typing it, so the exit of the
    // supplier's bank entry has to be run by the change.
    EXPECT_EQ(l.campo(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).toInt(), 399);
    EXPECT_EQ(m.chamadas, QStringList{QStringLiteral("saidaBancoFornecedor(DBEdit13)")});
}

// The change ends with the pages' set-up, which writes what its pages say after the item's effects:
// the bills of 356 without FGTS pay as "Pagamentos Diversos" also in edit, and a new row takes the
// supplier's kind and document with its name, emptied where the bank's document panel is hidden.
TEST(FormasLancamento, TheSetUpAfterTheItemFollowsThePages)
{
    ServicosFalsos s;
    const QString contas = QStringLiteral("Pagamento de Contas e Tributos com Código de Barras");
    // The row is in edit and both rounds start at 22. With FGTS 0 the set-up has to replace it by
    // 98; with FGTS 1 it has to leave 22.
    for (const auto& [fgts, finalidade] : std::vector<std::pair<int, const char*>>{{0, "98"}, {1, "22"}}) {
        LinhaForma l;
        l.linha = {{"CODIGO_BANCO_MODALIDADE", "356"}, {"DESCRICAO_MODALIDADE", contas}, {"PAGAMENTO_FGTS", fgts}, {"FINALIDADE_DOC", "22"}};
        ModeloAbasBanco m;
        formaLancamentoAlterada(m, l, s, QStringLiteral("dbFormaLancamentoReal"), {});
        EXPECT_EQ(l.texto("FINALIDADE_DOC"), QLatin1String(finalidade)) << "FGTS " << fgts;
    }
    // These columns are read from the title, not from the supplier's record, so they go into
    // titulo below.
    const std::map<QString, QVariant> fornecedor = {
        {"RAZAO_SOCIAL_FORNECEDOR", "Frigorífico"}, {"TIPO_PESSOA_FORNECEDOR", "J"}, {"CGC_FORNECEDOR", "11444777000161"}};
    LinhaForma credito;
    credito.estadoLinha = EstadoLinhaAba::Insercao;
    credito.titulo = fornecedor;
    credito.linha = {{"CODIGO_BANCO_MODALIDADE", "1"}, {"DESCRICAO_MODALIDADE", "Crédito em Conta Corrente"}};
    ModeloAbasBanco m1;
    formaLancamentoAlterada(m1, credito, s, QStringLiteral("dbFormaLancamento"), {});
    // The row held none of the three columns before; kind, document and name all come from the
    // title.
    EXPECT_EQ(credito.texto("TIPO_PESSOA_FAVORECIDO"), QStringLiteral("J"));
    EXPECT_EQ(credito.texto("CNPJ_CPF_FAVORECIDO"), QStringLiteral("11444777000161"));
    EXPECT_EQ(credito.texto("RAZAO_SOCIAL_FAVORECIDO"), QStringLiteral("Frigorífico"));
    LinhaForma boleto;
    boleto.estadoLinha = EstadoLinhaAba::Insercao;
    boleto.titulo = fornecedor;
    boleto.linha = {{"CODIGO_BANCO_MODALIDADE", "356"}, {"DESCRICAO_MODALIDADE", contas}};
    ModeloAbasBanco m2;
    formaLancamentoAlterada(m2, boleto, s, QStringLiteral("dbFormaLancamentoReal"), {});
    EXPECT_EQ(boleto.texto("RAZAO_SOCIAL_FAVORECIDO"), QStringLiteral("Frigorífico"));
    // Same title data as for the credit, but on the page for bills only the name remains. The kind
    // and the document must be empty, whether as Null or as empty text, since texto() reads both
    // alike.
    EXPECT_EQ(boleto.texto("TIPO_PESSOA_FAVORECIDO"), QString());
    EXPECT_EQ(boleto.texto("CNPJ_CPF_FAVORECIDO"), QString());
    EXPECT_EQ(boleto.texto("FINALIDADE_DOC"), QStringLiteral("98"));
}

TEST(GruposPaginasBanco, LayoutChamberFgtsAndPagforDocGroups)
{
    ModeloAbasBanco m;
    LinhaForma l;
    // The last argument is the index of the chosen option; for Itaú, 1 changes the label of the
    // bar code entry to "Linha Digitável".
    leiauteAbaClick(m, l, QStringLiteral("rgTipoLayoutItau"), 1);
    EXPECT_EQ(m.controle(QStringLiteral("lblCodigoBarraItau")).legenda.value_or(QString()), QStringLiteral("Linha Digitável"));
    leiauteAbaClick(m, l, QStringLiteral("rgTipoLayoutBradescoCtaTriComCodigoBarra"), 0);
    leiauteAbaClick(m, l, QStringLiteral("RdGTipoLayoutTributosSicoob"), 1);
    // The model lists its calls in order, so one comparison covers the three clicks. Index 0 leads
    // to the entry with B and index 1 to the one with L.
    EXPECT_EQ(m.chamadas, (QStringList{"montaGridCamposBoleto", "configuraEntradaCodBarTributo(B)", "configuraEntradaCodBarTributo(L)"}));

    {   // PIX without release form 45: the box, the key and type cleared, the chamber kept
        ui::ScopedScriptedDialogs dialogos;
        // 009 is the chamber for PIX here, and release form 03 doesn't go with it. The key and its
        // type are dropped, but the chosen chamber and the enabled PIX panel stay, so the user can
        // still correct the form.
        l.linha = {{"CODIGO_COMPENSACAO", "009"}, {"MODALIDADE_PAGAMENTO", "03"}, {"CHAVE_PIX", "X"}, {"TIPO_CHAVE", "04"}};
        camaraCompensacaoBanrisulClick(m, l);
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral(".:: Opção Não Disponível ::."));
        EXPECT_TRUE(l.nulo("CHAVE_PIX"));
        EXPECT_TRUE(l.nulo("TIPO_CHAVE"));
        EXPECT_EQ(l.texto("CODIGO_COMPENSACAO"), QStringLiteral("009"));
        EXPECT_TRUE(m.habilitado(QStringLiteral("pnlBanrisulPix")));
        // 45 keeps the key; TED disables the PIX controls
        dialogos.clear();
        // Chamber 018 with form 45: no box, and the key survives even though its controls are
        // switched off. Disabling an entry must not empty its column.
        l.linha = {{"CODIGO_COMPENSACAO", "018"}, {"MODALIDADE_PAGAMENTO", "45"}, {"CHAVE_PIX", "X"}};
        camaraCompensacaoBanrisulClick(m, l);
        EXPECT_TRUE(dialogos.shown().empty());
        EXPECT_EQ(l.texto("CHAVE_PIX"), QStringLiteral("X"));
        EXPECT_FALSE(m.habilitado(QStringLiteral("rgpBanrisulTipoChave")));
        EXPECT_TRUE(m.controle(QStringLiteral("edtBanrisulChavePix")).somenteLeitura);
    }
    // A new row gets TIPO_CONTRIBUINTE 2 when FGTS is marked; a row in edit keeps the 1 it had.
    // Both start from the same columns, so the state alone makes the difference.
    for (const auto& [estado, esperado] : std::vector<std::pair<EstadoLinhaAba, QVariant>>{{EstadoLinhaAba::Insercao, 2}, {EstadoLinhaAba::Edicao, 1}}) {
        LinhaForma f;
        f.estadoLinha = estado;
        f.linha = {{"CODIGO_BANCO_MODALIDADE", "1"}, {"PAGAMENTO_FGTS", 1}, {"TIPO_CONTRIBUINTE", 1}, {"MODALIDADE_PAGAMENTO", "11"}};
        ModeloAbasBanco mf;
        pagamentoFgtsAlterado(mf, f, {});
        EXPECT_EQ(f.campo(QStringLiteral("TIPO_CONTRIBUINTE")).toInt(), esperado.toInt());
    }

    // A row of its own, while the model is still the one used by the clicks above.
    LinhaForma p;
    p.linha = {{"CAMPO_LIVRE", "C"}};
    tipoDocTedPagforClick(m, p);
    EXPECT_TRUE(m.visivel(QStringLiteral("rgFinalidadeDocPagfor")));
    EXPECT_FALSE(m.visivel(QStringLiteral("rgFinalidadeDocPagforD")));
    // The exit returns the name of a control when it had to fill in a default, and an empty text
    // otherwise. The first call finds no purpose, writes "1" and names the group; the second finds
    // "1" and returns nothing.
    EXPECT_EQ(tipoDocTedPagforSaida(m, p), QStringLiteral("rgFinalidadeDocPagfor"));
    EXPECT_EQ(p.texto("FINALIDADE_DOC"), QStringLiteral("1"));
    EXPECT_EQ(tipoDocTedPagforSaida(m, p), QString());
    // "2" is not accepted as an account type: the exit replaces it by "01" and names the group.
    // The "11" tried next is accepted and stays as it is.
    p.linha[QStringLiteral("TIPO_CONTA")] = QStringLiteral("2");
    EXPECT_EQ(finalidadeDocPagforSaida(p), QStringLiteral("rgTipoContaDocPagfor"));
    EXPECT_EQ(p.texto("TIPO_CONTA"), QStringLiteral("01"));
    p.linha[QStringLiteral("TIPO_CONTA")] = QStringLiteral("11");
    EXPECT_EQ(finalidadeDocPagforSaida(p), QString());
    EXPECT_EQ(p.texto("TIPO_CONTA"), QStringLiteral("11"));
    // The same pattern for the document type: the missing value becomes "01" and its group is
    // named.
    EXPECT_EQ(tipoContaDdaSaida(m, p), QStringLiteral("rgTipoDocumentoDDA"));
    EXPECT_EQ(p.texto("TIPO_DOCUMENTO"), QStringLiteral("01"));
    // Once the group is hidden, the exit must neither name it nor write a default, even though the
    // column is missing again after the erase.
    m.controle(QStringLiteral("rgTipoDocumentoDDA")).visivel = false;
    p.linha.erase(QStringLiteral("TIPO_DOCUMENTO"));
    EXPECT_EQ(tipoContaDdaSaida(m, p), QString());
    EXPECT_TRUE(p.nulo("TIPO_DOCUMENTO"));
}

TEST(ChavePix, TypingFollowsTheKeyType)
{
    // Plays the keys one by one as the entry would. teclaChavePix returns the new text, or no
    // value for a refused key, and then the text stays as it was and the next key is tried.
    const auto digita = [](const QString& tipo, QString texto, const QString& teclas) {
        for (QChar t : teclas)
            if (const auto novo = teclaChavePix(tipo, texto, t))
                texto = *novo;
        return texto;
    };
    // For a telephone the first digit brings the prefix: "1", "1", "9" give "+551", "+5511",
    // "+55119", and letters or a typed "+" are dropped. A text that already has the prefix doesn't
    // get it twice. For type 03 only digits pass, so the punctuation and the x of
    // "123.456-789/09x" disappear. Type 04 and a missing type let the keys in the table through
    // unchanged.
    struct {
        const char* tipo;
        const char* antes;
        const char* teclas;
        const char* depois;
    } casos[] = {
        {"01", "", "119", "+55119"},
        {"01", "", "1a+19", "+55119"},
        {"01", "+5511", "9", "+55119"},
        {"03", "", "123.456-789/09x", "12345678909"},
        {"03", "1234567890123", "456", "12345678901234"},   // a 15th character is not taken
        {"02", "", "Fulano@Exemplo.com", "Fulano@Exemplo.com"},
        {"04", "", "+ab-1", "+ab-1"},
        {"", "", "+a1", "+a1"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(digita(QLatin1String(c.tipo), QLatin1String(c.antes), QLatin1String(c.teclas)), QLatin1String(c.depois)) << c.tipo << " " << c.teclas;
    // 0x08 is the backspace character. It reaches the same filter as the other keys and has to
    // delete the last character, not be refused as a non-digit.
    EXPECT_EQ(teclaChavePix(QStringLiteral("01"), QStringLiteral("+551"), QChar(0x08)), QStringLiteral("+55"));
    // A telephone takes 14 characters, as in "+5511987654321": the plus sign, 55, two digits of
    // area code and nine of number. The 14 of type 03 is the length of a CNPJ without punctuation.
    // A missing type has the same limit as type 04.
    EXPECT_EQ(limiteChavePix(QStringLiteral("01")), 14);
    EXPECT_EQ(limiteChavePix(QStringLiteral("02")), 77);
    EXPECT_EQ(limiteChavePix(QStringLiteral("03")), 14);
    EXPECT_EQ(limiteChavePix(QStringLiteral("04")), 40);
    EXPECT_EQ(limiteChavePix(QString()), 40);
    EXPECT_EQ(tiposChavePix().size(), 4u);
    EXPECT_EQ(tiposChavePix(true).size(), 5u);
}

TEST(ChavePix, ExitChecksAndUpperCase)
{
    // guardada counts only for an accepted key and mensagem only for a refused one; the other of
    // the two is left empty in the table.
    struct {
        const char* tipo;
        const char* chave;
        bool aceita;
        const char* guardada;
        const char* mensagem;
    } casos[] = {
        {"02", "fulano.exemplo.com", false, "", "O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."},
        {"02", "fulano@exemplo.com", true, "FULANO@EXEMPLO.COM", ""},
        {"03", "529.982.247-25", true, "52998224725", ""},
        {"03", "11.222.333/0001-81", true, "11222333000181", ""},
        {"03", "11222333000182", false, "", "Chave PIX CPF/CNPJ inválida!\r\nFavor verificar."},
        {"03", "123456789012", false, "", "Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar."},
        {"03", "12ABC34501DE35", false, "", "Chave PIX CPF/CNPJ inválida!\r\nFavor verificar."},   // alphanumeric CNPJ
        {"04", "123e4567-e89b-12d3-a456-426614174000", true, "123E4567-E89B-12D3-A456-426614174000", ""},
        {"01", "+5511987654321", true, "+5511987654321", ""},
        {"02", "   ", true, "   ", ""},
        {"03", "   ", true, "   ", ""},
    };
    for (const auto& c : casos) {
        // The keys and messages are read as UTF-8 because the messages carry accents, which a
        // Latin-1 reading would split into wrong characters.
        const SaidaChavePix s = saidaChavePix(QLatin1String(c.tipo), QString::fromUtf8(c.chave));
        EXPECT_EQ(s.aceita, c.aceita) << c.chave;
        if (c.aceita)
            EXPECT_EQ(s.texto, QString::fromUtf8(c.guardada)) << c.chave;
        else
            EXPECT_EQ(s.mensagem, QString::fromUtf8(c.mensagem)) << c.chave;
    }
}

TEST(ChavePix, KeyTypeChangeSetsTheLimitAndItauEmptiesTheKey)
{
    ModeloAbasBanco m;
    LinhaForma l;
    l.linha = {{"TIPO_CHAVE", "03"}, {"CHAVE_PIX", "fulano@exemplo.com"}};
    // The Itaú group empties the key on a change of type, because an e-mail can't stay under type
    // 03. The limit of 14 goes to the entry that belongs to this group.
    tipoChavePixAlterado(m, l, QStringLiteral("cxDBRG_tipo_chave_pix_itau"));
    EXPECT_EQ(l.texto("CHAVE_PIX"), QString());
    EXPECT_EQ(m.controle(QStringLiteral("DBM_chave_pix_itau")).tamanhoMaximo.value_or(0), 14);
    l.linha = {{"TIPO_CHAVE", "02"}, {"CHAVE_PIX", "fulano@exemplo.com"}};
    // The other group only changes the limit, here to 77, and leaves the key on the row.
    tipoChavePixAlterado(m, l, QStringLiteral("cxDBRG_tipo_chave_pix"));
    EXPECT_EQ(l.texto("CHAVE_PIX"), QStringLiteral("fulano@exemplo.com"));
    EXPECT_EQ(m.controle(QStringLiteral("DBM_chave_pix")).tamanhoMaximo.value_or(0), 77);
    // Without a type the entry falls back to the limit of 40.
    l.linha.erase(QStringLiteral("TIPO_CHAVE"));
    tipoChavePixAlterado(m, l, QStringLiteral("rgpSofisaTipoChave"));
    EXPECT_EQ(m.controle(QStringLiteral("edtSofisaChavePix")).tamanhoMaximo.value_or(0), 40);
}

TEST(ChavePix, BanrisulKeyTypeMakesTheBankEntriesEditableOrNot)
{
    // Type "05" and a missing type leave the bank entries editable. The other types in the table
    // lock them, but only while the group of key types is enabled: "02" with the group disabled
    // stays editable.
    struct {
        const char* tipo;
        bool grupoHabilitado;
        bool editavel;
    } casos[] = {{"05", true, true}, {"", true, true}, {"02", false, true}, {"02", true, false}, {"01", true, false}};
    for (const auto& c : casos) {
        ModeloAbasBanco m;
        // Set before the click, since the rule reads the group's state from the model.
        m.controle(QStringLiteral("rgpBanrisulTipoChave")).habilitado = c.grupoHabilitado;
        LinhaForma l;
        // The empty type leaves the column out altogether, so this case tests Null and not an
        // empty text.
        if (*c.tipo)
            l.linha = {{"TIPO_CHAVE", c.tipo}};
        tipoChaveBanrisulClick(m, l);
        // Entries are locked by somenteLeitura and the button by habilitado, so the same
        // expectation is negated for the entries and taken as it is for the button.
        EXPECT_EQ(m.controle(QStringLiteral("edtBanrisulConta")).somenteLeitura, !c.editavel) << c.tipo << c.grupoHabilitado;
        EXPECT_EQ(m.controle(QStringLiteral("edtBanrisulBancoFornecedor")).somenteLeitura, !c.editavel);
        EXPECT_EQ(m.habilitado(QStringLiteral("btnBanrisulBancoFornecedor")), c.editavel);
    }
    // the Banrisul routines and the show reach the same rules through the model's calls
    ModeloAbasBanco m;
    LinhaForma l;
    l.linha = {{"TIPO_CHAVE", "02"}, {"CAMPO_LIVRE", "D"}};
    // chama both records the name and runs the routine behind it: the controls checked below
    // change although neither click function is called directly. A new model has the group
    // enabled, so type 02 locks the agency entry.
    m.chama(l, QStringLiteral("cliqueTipoChaveBanrisul"));
    m.chama(l, QStringLiteral("cliqueTipoDocTedPagfor"));
    EXPECT_TRUE(m.controle(QStringLiteral("edtBanrisulAgencia")).somenteLeitura);
    EXPECT_TRUE(m.visivel(QStringLiteral("rgFinalidadeDocPagforD")));
    EXPECT_FALSE(m.visivel(QStringLiteral("rgFinalidadeDocPagfor")));
    EXPECT_EQ(m.chamadas, (QStringList{"cliqueTipoChaveBanrisul", "cliqueTipoDocTedPagfor"}));
}

// The public sample keys as inputs; the results are this system's rules: keys stored in upper case,
// CPF/CNPJ as digits with valid check digits (an alphanumeric CNPJ is refused), a telephone typed
// without "+55" getting it from the entry's filter.
TEST(ChavePix, SampleKeysFollowThisSystemsRules)
{
    QFile f(test::fixturePath(QStringLiteral("vectors/pix_keys.csv")));
    // Names the fixture file that the rest of the test can't do without, before the first line is
    // read.
    KAVRO_REQUIRE_FIXTURE(f.open(QIODevice::ReadOnly | QIODevice::Text), "vectors/pix_keys.csv");
    // CPF and CNPJ share type 03, and their length tells them apart later. The lookup below uses
    // at(), so an unknown kind in the file throws instead of passing as an empty type.
    const std::map<QString, QString> tipos = {{"cpf", "03"}, {"cnpj", "03"}, {"email", "02"}, {"phone", "01"}, {"evp", "04"}};
    // Indexed by the key as it stands in the file, before any typing or upper case. "recusada"
    // marks a key that the exit must refuse.
    const std::map<QString, QString> esperado = {
        {"11144477735", "11144477735"}, {"111.444.777-35", "11144477735"}, {"34665388000161", "34665388000161"}, {"12ABC34501DE35", "recusada"},
        {"financeiro@example.com", "FINANCEIRO@EXAMPLE.COM"}, {"FINANCEIRO@EXAMPLE.COM", "FINANCEIRO@EXAMPLE.COM"},
        {"+5511987654321", "+5511987654321"}, {"11987654321", "+5511987654321"},
        {"123e4567-e89b-42d3-a456-426614174000", "123E4567-E89B-42D3-A456-426614174000"},
        {"123E4567-E89B-42D3-A456-426614174000", "123E4567-E89B-42D3-A456-426614174000"},
        {"123e4567e89b42d3a456426614174000", "123E4567E89B42D3A456426614174000"}};
    int linhas = 0;
    // The first line is read and dropped, so it is neither tested nor counted.
    f.readLine();
    while (!f.atEnd()) {
        const QStringList c = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char(','));
        // Lines without a second column, such as a blank one at the end, are passed over and not
        // counted.
        if (c.size() < 2)
            continue;
        const QString tipo = tipos.at(c[0]);
        // a key with its "+55" is the stored text; the others are typed into the entry
        QString digitada = c[1].startsWith(QLatin1Char('+')) ? c[1] : QString();
        // The range is evaluated once, before the first key, so the choice holds while digitada
        // grows. A key without a plus sign is typed in full; for one that has it the range is
        // empty and the text stays as read.
        for (QChar t : digitada.isEmpty() ? c[1] : QString())
            if (const auto novo = teclaChavePix(tipo, digitada, t))
                digitada = *novo;
        const SaidaChavePix s = saidaChavePix(tipo, digitada);
        const auto e = esperado.find(c[1]);
        if (e == esperado.end()) {   // the long e-mail: the entry takes 77 characters, stored upper case
            // The only key not in the map is longer than the entry allows, so the filter must stop
            // it at exactly 77 characters.
            EXPECT_EQ(digitada.size(), 77);
            EXPECT_EQ(s.texto, digitada.toUpper());
        } else {
            // Accepted keys are compared by their stored text and refused ones by the marker, so a
            // wrong refusal and a wrong acceptance both fail.
            EXPECT_EQ(s.aceita ? s.texto : QStringLiteral("recusada"), e->second) << c[1].toStdString();
        }
        ++linhas;
    }
    // Eleven keys in the map and the long e-mail make twelve. The count also keeps a file that is
    // empty or cut short from passing without any check.
    EXPECT_EQ(linhas, 12);
}

} // namespace
} // namespace kavro::test
