// Titles, parties, the bank object and the owning title list.
#include "TestSupport.h"
#include "platform/core/CheckDigits.h"
#include "banking/gbCobranca.h"
#include "banking/gbRegraBanco.h"
#include "platform/core/Exceptions.h"

#include <memory>
#include <typeinfo>
#include <gtest/gtest.h>

namespace kavro::banking {
namespace {
namespace datamodel {

using testes::mensagemDe;

// SetCodigo is checked against inputs that are too short, too long, blank or all zeros. A bank
// code is either empty or exactly three digits afterwards, and the rule lookups rely on that form.
TEST(TgbBanco, CodeIsFittedToThreeDigits)
{
    // Short codes gain zeros on the left and long ones keep their last three digits, so "1" gives
    // "001" and "12345" gives "345". A result of "000" counts as no code, which is why "1000" ends
    // up empty although its own value is not zero.
    const std::pair<const char*, const char*> casos[] = {
        {"1", "001"}, {"", ""}, {"0", ""}, {"000", ""}, {"12345", "345"}, {" 341 ", "341"}, {"1000", ""},
    };
    for (const auto& [valor, esperado] : casos) {
        TgbBanco banco;
        // A valid code is set first, so that an expected empty result proves SetCodigo cleared the
        // old value and did not just ignore the new one.
        banco.SetCodigo(QStringLiteral("999"));
        banco.SetCodigo(QString::fromLatin1(valor));
        EXPECT_EQ(banco.Codigo(), QLatin1String(esperado)) << valor;
    }
}

TEST(TgbBanco, DigitIsModulo11OfTheCode)
{
    // The weights 2, 3, 4 run from the right: 341 gives 1*2 + 4*3 + 3*4 = 26, remainder 4 by 11,
    // digit 11 - 4 = 7. For 104 the sum is 12, the remainder 1, and the resulting 10 is written as
    // "0". An empty code has no digit.
    const std::pair<const char*, const char*> casos[] = {{"341", "7"}, {"237", "2"}, {"1", "9"}, {"104", "0"}, {"", ""}};
    for (const auto& [codigo, digito] : casos) {
        TgbBanco banco;
        banco.SetCodigo(QString::fromLatin1(codigo));
        EXPECT_EQ(banco.Digito(), QLatin1String(digito)) << codigo;
    }
}

TEST(TgbBanco, NameComesFromTheRuleClass)
{
    // Names are compared exactly, including the leading space of bank 212 and the mixed capitals,
    // so a tidied name in a rule class fails here.
    const std::pair<const char*, const char*> nomes[] = {
        {"001", "Banco do Brasil SA"}, {"004", "BANCO DO NORDESTE"}, {"021", "BANESTES"}, {"033", "Santander"},
        {"094", "Banco FINAXIS"}, {"104", "Caixa Econ. Federal"}, {"212", " Banco Original S/A"},
        {"224", "BANCO FIBRA"}, {"237", "BRADESCO S.A."}, {"246", "ABC do Brasil"}, {"274", "Banco BMP"},
        {"275", "Banco Real S.A."}, {"329", "QI SCD"}, {"341", "Banco Itaú S.A."}, {"347", "SUDAMERIS"},
        {"356", "Banco Real ABN AMRO"}, {"399", "HSBC"}, {"409", "UNIBANCO"}, {"422", "Banco Safra"},
        {"453", "BANCO RURAL"}, {"457", "UY3"}, {"479", "Bank Boston"}, {"604", "BANCO INDUSTRIAL DO BRASIL"},
        {"643", "Banco Pine S/A"}, {"653", "Banco Indusval S. A. - Voiter"}, {"707", "DAYCOVAL"},
        {"745", "CITIBANK"}, {"748", "SICREDI"}, {"756", "SICOOB"},
    };
    QStringList codigos;
    for (const auto& [codigo, nome] : nomes) {
        TgbBanco banco;
        banco.SetCodigo(QString::fromLatin1(codigo));
        EXPECT_EQ(banco.Nome(), QString::fromUtf8(nome)) << codigo;
        codigos << QString::fromLatin1(codigo);
    }
    // The codes gathered from the table must equal the registry's list in order as well as
    // content. A bank added to the registry therefore needs a row here, at the place where the
    // registry lists it.
    EXPECT_EQ(CodigosBancosRegistrados(), codigos);
}

TEST(TgbBanco, UnknownBankHasNoName)
{
    // With no code set the message still shows three digits, "000", while Codigo() itself would be
    // empty.
    const std::pair<const char*, const char*> casos[] = {
        {"999", "O banco 999 não está disponível"},
        {"229", "O banco 229 não está disponível"}, // the name keeps the code as it is
        {"", "O banco 000 não está disponível"},
    };
    for (const auto& [codigo, mensagem] : casos) {
        TgbBanco banco;
        banco.SetCodigo(QString::fromLatin1(codigo));
        EXPECT_EQ(mensagemDe([&] { banco.Nome(); }), QString::fromUtf8(mensagem)) << codigo;
        // The registry query has to agree with the failure of Nome(): callers can ask it first and
        // avoid the exception.
        EXPECT_FALSE(RegraBancoRegistrada(QString::fromLatin1(codigo)));
    }
}

TEST(TgbBanco, RuleClassWithoutNameIsReported)
{
    // Only Codigo is overridden, so the name is whatever the base class answers. That must lead to
    // a different message from the one for a bank that has no rule class at all.
    struct SemNome : TgbRegraBanco {
        QString Codigo() const override { return QStringLiteral("998"); }
    };
    // The registration has to exist before Nome() runs, because the bank object finds its rule
    // through the code. The factory returns a new rule object on each call.
    RegistroRegraBanco registro(QStringLiteral("998"), [] { return std::make_unique<SemNome>(); });
    TgbBanco banco;
    banco.SetCodigo(QStringLiteral("998"));
    EXPECT_EQ(mensagemDe([&] { banco.Nome(); }), QStringLiteral("O nome do banco 998 não está disponível"));
}

TEST(TgbTitulo, ConstructorDefaults)
{
    // Nothing is set on this title, so each value read below comes from the constructors of the
    // title and of the objects nested in it.
    auto titulo = std::make_unique<TgbTitulo>();
    TgbTitulo* t = titulo.get();
    EXPECT_EQ(t->LocalPagamento(), QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO"));
    EXPECT_TRUE(t->OcorrenciaOriginal().isEmpty());
    EXPECT_EQ(t->TipoOcorrencia, toRemessaRegistrar);
    EXPECT_EQ(t->EspecieDocumento, edRecibo);
    EXPECT_EQ(t->AceiteDocumento, adNao);
    EXPECT_EQ(t->ImprimeComprovanteEntrega, aNao);
    EXPECT_EQ(t->ImprimeFichaRegistro, tNao);
    EXPECT_EQ(t->EmissaoBoleto, ebClienteEmite);
    EXPECT_EQ(t->CobrancaRegistrada, 1);
    EXPECT_EQ(t->TipoIdentificadorBoleto, 4);
    EXPECT_EQ(t->Cedente.TipoInscricao, tiPessoaFisica);
    EXPECT_EQ(t->Cedente.ContaBancaria.ImprimirDigitoBoleto, 0);
    EXPECT_EQ(t->Cedente.ContaBancaria.NossoNumeroRegraPadrao, 0);
    EXPECT_FALSE(t->Cedente.Cedente7posicoes);
    // An unset date is a null QDate. The remittance writers depend on this to tell a missing due
    // date or document date from a real one.
    EXPECT_TRUE(t->DataVencimento.isNull());
    EXPECT_EQ(t->ValorDocumento, Currency());

    // A new batch starts as a CNAB 400 return, not as a remittance. Code that builds a remittance
    // sets the movement itself, and the CNAB 240 layout has to be chosen explicitly.
    TgbCobranca cobranca;
    EXPECT_EQ(cobranca.LayoutArquivo, laCNAB400);
    EXPECT_EQ(cobranca.TipoMovimento, tmRetorno);
    EXPECT_EQ(cobranca.Titulos.Count(), 0);
}

TEST(TgbTitulo, EnumerationOrdinals)
{
    // These ordinals are samples from several enumerations. Inserting, removing or reordering a
    // value ahead of one of them shifts its number and fails here, so new values have to keep the
    // existing numbers.
    EXPECT_EQ(edDuplicataMercantialIndicacao, 10);
    EXPECT_EQ(edRecibo, 27);
    EXPECT_EQ(edWarrant, 30);
    EXPECT_EQ(toRetornoRegistroConfirmado, 14);
    EXPECT_EQ(toRetornoOutrasOcorrencias, 70);
    EXPECT_EQ(ebBancoNaoReemite, 3);
    EXPECT_EQ(tmOutro, 4);
}

TEST(TgbEndereco, StateAndPostalCodeAreCut)
{
    TgbEndereco e;
    // Excess characters are dropped from the right, the opposite of the bank code: "SPX" keeps
    // "SP", and the nine digits "013101009" keep the first eight, "01310100".
    e.SetEstado(QStringLiteral("SPX"));
    e.SetCEP("013101009");
    EXPECT_EQ(QString(e.Estado()), QStringLiteral("SP"));
    EXPECT_EQ(QString(e.CEP()), QStringLiteral("01310100"));
    TgbEndereco copia;
    copia.Assign(e);
    EXPECT_EQ(copia.Estado().texto(), QStringLiteral("SP"));
}

// Gives values both to fields that Assign copies and to fields that it leaves out. The two Assign
// tests need both kinds: a field left at its default could not show whether it had been copied.
void preencherTudo(TgbTitulo& t)
{
    // The shared filling comes first, so the values set after it are the ones that last. It also
    // supplies the bank and the number "1234567" that the tests read back.
    testes::preencherTitulo(t, QStringLiteral("341"));
    t.SetOcorrenciaOriginal(QStringLiteral("06"));
    t.TipoOcorrencia = toRetornoLiquidado;
    t.SetMotivoRejeicaoComando(QStringLiteral("M"));
    t.SetSeuNumero(QStringLiteral("S1"));
    t.SetNumeroDocumento(QStringLiteral("D1"));
    t.AceiteDocumento = adSim;
    t.DataDocumento = QDate(2025, 1, 2);
    t.DataBaixa = QDate(2025, 4, 1);
    t.ValorMoraJuros = Currency::fromCents(12);
    t.ValorOutrosCreditos = Currency::fromUnits(7);
    t.SetInstrucoes(QStringList{QStringLiteral("linha 1"), QStringLiteral("linha 2")});
    t.GeraObsevacaoPadraoVariaveis = 1;
    t.SetDataJuliana(QStringLiteral("0695"));
    t.SetChaveASBACE(QStringLiteral("chave"));
    t.Sacado.SetNome(QStringLiteral("Pagador"));
    t.Sacado.Endereco.SetCidade(QStringLiteral("Campinas"));
    t.SacadoAvalista.SetNumeroCPFCGC(QStringLiteral("123"));
    TgbCedente& c = t.Cedente;
    c.SetIdentificacaoEmpresa(QStringLiteral("ID"));
    c.SetCodigoEmpresaBanco(QStringLiteral("EMP"));
    c.SetLinhaDigitavelRecibPagador(QStringLiteral("1"));
    c.Cedente7posicoes = true;
    c.ContaBancaria.SetBancoCorrespondente(QStringLiteral("422"));
    c.ContaBancaria.SetCIP(QStringLiteral("130"));
    c.ContaBancaria.SetBoletoResponsabilidade(QStringLiteral("R"));
    c.ContaBancaria.NossoNumeroRegraPadrao = 1;
}

TEST(TgbTitulo, AssignCopiesOnlyTheCopiedFields)
{
    TgbTitulo original;
    preencherTudo(original);
    TgbTituloList lista;
    // Add takes the title by Assign, so the list item is a new title holding only the copied
    // fields. The return value is the item's index, 0 in a list that was empty.
    const int i = lista.Add(original);
    EXPECT_EQ(i, 0);
    const TgbTitulo& copia = lista.GetItem(0);

    EXPECT_NE(&copia, &original);
    EXPECT_EQ(copia.OcorrenciaOriginal(), QStringLiteral("06"));
    EXPECT_EQ(copia.TipoOcorrencia, toRetornoLiquidado);
    EXPECT_EQ(copia.NossoNumero(), original.NossoNumero());
    EXPECT_EQ(copia.DataBaixa, QDate(2025, 4, 1));
    EXPECT_EQ(copia.ValorOutrosCreditos, Currency::fromUnits(7));
    EXPECT_EQ(copia.Instrucoes(), original.Instrucoes());
    EXPECT_EQ(copia.GeraObsevacaoPadraoVariaveis, 1);
    EXPECT_EQ(copia.Sacado.Endereco.Cidade(), QStringLiteral("Campinas"));
    EXPECT_EQ(copia.SacadoAvalista.NumeroCPFCGC(), QStringLiteral("123"));
    EXPECT_EQ(copia.Cedente.ContaBancaria.Banco.Codigo(), QStringLiteral("341"));
    EXPECT_EQ(copia.Cedente.ContaBancaria.UsoBanco(), original.Cedente.ContaBancaria.UsoBanco());
    EXPECT_EQ(copia.Cedente.LinhaDigitavelRecibPagador(), QStringLiteral("1"));
    EXPECT_TRUE(copia.Cedente.Cedente7posicoes);

    // Not copied: they keep the defaults of a new title.
    EXPECT_TRUE(copia.DataJuliana().isEmpty());
    EXPECT_TRUE(copia.ChaveASBACE().isEmpty());
    EXPECT_TRUE(copia.Cedente.IdentificacaoEmpresa().isEmpty());
    EXPECT_TRUE(copia.Cedente.CodigoEmpresaBanco().isEmpty());
    EXPECT_TRUE(copia.Cedente.ContaBancaria.BancoCorrespondente().isEmpty());
    EXPECT_TRUE(copia.Cedente.ContaBancaria.CIP().isEmpty());
    EXPECT_TRUE(copia.Cedente.ContaBancaria.BoletoResponsabilidade().isEmpty());
    EXPECT_EQ(copia.Cedente.ContaBancaria.ImprimirDigitoBoleto, 0);
    // preencherTudo set this to 1 in the original, so reading 0 here shows that the copy started
    // from a fresh title.
    EXPECT_EQ(copia.Cedente.ContaBancaria.NossoNumeroRegraPadrao, 0);

    // The list holds a copy: later changes of the original do not reach it.
    original.SetNossoNumero(QStringLiteral("999"));
    // Appending to the instructions changes the original from two lines to three. The stored copy
    // must still have two, even if both shared their text storage until now.
    original.SetInstrucoes(original.Instrucoes() << QStringLiteral("linha 3"));
    EXPECT_EQ(lista.GetItem(0).NossoNumero(), QStringLiteral("1234567"));
    EXPECT_EQ(lista.GetItem(0).Instrucoes().size(), 2);
}

// The counterpart of the previous test: the target already holds values of its own. Assign must
// leave those fields alone, neither taking the source's value nor resetting them to the default.
TEST(TgbTitulo, AssignLeavesTheTargetsUncopiedFields)
{
    TgbTitulo origem;
    preencherTudo(origem);
    TgbTitulo destino;
    destino.SetDataJuliana(QStringLiteral("1111"));
    destino.SetChaveASBACE(QStringLiteral("K"));
    destino.Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
    destino.Cedente.SetIdentificacaoEmpresa(QStringLiteral("MINHA"));
    destino.Assign(origem);
    EXPECT_EQ(destino.DataJuliana(), QStringLiteral("1111"));
    EXPECT_EQ(destino.ChaveASBACE(), QStringLiteral("K"));
    EXPECT_EQ(destino.Cedente.ContaBancaria.ImprimirDigitoBoleto, 1);
    EXPECT_EQ(destino.Cedente.IdentificacaoEmpresa(), QStringLiteral("MINHA"));
    EXPECT_EQ(destino.NossoNumero(), origem.NossoNumero());
}

TEST(TgbTituloList, OwnsTheTitlesItStores)
{
    TgbTituloList lista;
    TgbTitulo modelo;
    // Add leaves modelo itself outside the list. The later IndexOf and Remove calls use this to
    // show that items are found by address and not by equal content.
    lista.Add(modelo);

    // Insert moves the title itself in: no Assign, so the fields a copy leaves out stay.
    TgbTitulo proprio;
    proprio.SetNossoNumero(QStringLiteral("inserido"));
    proprio.SetDataJuliana(QStringLiteral("0695"));
    proprio.Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
    lista.Insert(0, std::move(proprio));
    // The pointer is taken after the insertion and used only before the next change to the list,
    // so the test does not depend on items keeping their address.
    const TgbTitulo* inserido = &lista.GetItem(0);
    EXPECT_EQ(inserido->NossoNumero(), QStringLiteral("inserido"));
    EXPECT_EQ(inserido->DataJuliana(), QStringLiteral("0695"));
    EXPECT_EQ(inserido->Cedente.ContaBancaria.ImprimirDigitoBoleto, 1);
    EXPECT_EQ(lista.IndexOf(inserido), 0);
    EXPECT_EQ(lista.IndexOf(&modelo), -1); // not an item of the list, though a copy of it is

    TgbTitulo terceiro;
    terceiro.SetNossoNumero(QStringLiteral("3"));
    // An index equal to Count() is accepted and appends: the list holds two titles here, so 2 is
    // the new last position.
    lista.Insert(2, std::move(terceiro));
    EXPECT_EQ(lista.Count(), 3);

    // The last argument is the index where the search starts, and the result is the first match
    // from there on. Starting at Count() finds nothing and gives -1, as does a type that no item
    // has.
    EXPECT_EQ(lista.FindInstanceOf(typeid(TgbTitulo), true, 0), 0);
    EXPECT_EQ(lista.FindInstanceOf(typeid(TgbTitulo), true, 2), 2);
    EXPECT_EQ(lista.FindInstanceOf(typeid(TgbTitulo), false, 2), 2);
    EXPECT_EQ(lista.FindInstanceOf(typeid(TgbTitulo), false, lista.Count()), -1);
    EXPECT_EQ(lista.FindInstanceOf(typeid(TgbCobranca), false, 0), -1);

    // Remove answers the index the item had, 2, or -1 when the address is not one of the list's
    // items. In that second case the list is left unchanged.
    EXPECT_EQ(lista.Remove(&lista.GetItem(2)), 2); // the list lets it go
    EXPECT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista.Remove(&modelo), -1);

    TgbTitulo substituto;
    substituto.SetNossoNumero(QStringLiteral("substituto"));
    // SetItem replaces the title at an existing index, so the count stays at 2.
    lista.SetItem(0, std::move(substituto));
    EXPECT_EQ(lista.GetItem(0).NossoNumero(), QStringLiteral("substituto"));
    EXPECT_EQ(lista.Count(), 2);

    // With two titles left, 5 and 9 are both out of range and raise an error. No item is created
    // to fill the gap.
    EXPECT_THROW(lista.GetItem(5), kavro::Error);
    EXPECT_THROW(lista.Insert(9, TgbTitulo()), kavro::Error);
}

} // namespace datamodel
} // namespace
} // namespace kavro::banking

