#pragma once
// The save of the third generation's import ("&Importar"): the checks before anything is written, then
// one unit of work that writes the inbound invoice from the mapped document: the header with its
// animal-order and return-report links, the supplier-code, unit and DE_PARA memories, the aggregated
// items with their taxes, the cost objects and the delivered purchase orders, the titles, the
// referenced documents and the transfer orders' boxes; then the completion after the commit.
//
// The unit is the connection's own transaction when none is open, a savepoint of the caller's when
// one is: the caller's work is never committed or rolled back here. Any failure inside it rolls the
// whole unit back, puts the working tables back as they were before the run and raises
// "Erro ao importar nota " + number + " - " + the failure's message.
#include "platform/core/Exceptions.h"
#include "platform/db/FollowUps.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace kavro::db {
class Database;
class Query;
}
namespace kavro::inbound {
class IAreaTrabalhoNota;
class LayoutItemEntrada;
class RegistroItemEntrada;
}

namespace kavro::xmlimport {

class MotorImportacaoXml;
// Refuses, with kavro::Error, a key the company already has on an inbound invoice (whoever made it):
// "Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema", the document and
// its entry date.
void recusaChaveJaImportada(double codigoEmpresa, const QString& chave);
void recusaChaveJaImportada(const db::Database& base, double codigoEmpresa, const QString& chave);

// The company's key held, until the caller's unit of work ends, against every other import of it;
// then checked again (recusaChaveJaImportada) on what the other sessions committed, so that one
// document makes one invoice however two clerks' saves interleave. Raises ChaveDocumentoOcupada when
// the hold cannot be had: another session's import of it outlasted the wait, or, on SQLite, this
// unit read before another session's commit. An empty key holds nothing.
void travaChaveDocumento(double codigoEmpresa, const QString& chave);
void travaChaveDocumento(const db::Database& base, double codigoEmpresa, const QString& chave);

// The import's unit begins its writing (db::lockForWriting) before it reads, so that on SQLite it
// waits for another session's write as the setting says; ChaveDocumentoOcupada when the wait runs out.
void comecaEscritaImportacao(const db::Database& base, double codigoEmpresa, const QString& chave);

class ChaveDocumentoOcupada : public Error {
public:
    // On SQLite, which has one writer at a time, any other session's writing may be what held it.
    ChaveDocumentoOcupada(const db::Database& base, double codigoEmpresa, const QString& chave);
    ~ChaveDocumentoOcupada() override;
    // Once the caller's unit is rolled back: the refusal of the invoice the other session committed
    // meanwhile, else this error's own text ("Outra sessão está importando ...", or on SQLite
    // "Outra sessão está gravando no banco de dados ...").
    QString motivoAposDesfazer() const;

private:
    std::shared_ptr<const db::Database> base_;
    double codigoEmpresa_;
    QString chave_;
};

// "Agrupar Qtde*" ticked on the item table's current row.
bool itemAgrupado(kavro::db::Query& itens);

// The columns a generation inserts its item rows with, in their order: the third's (the credits by the
// category, the material's IPI flag), the second's (the credits by the taxation, PIS and COFINS
// released), the first's (the second's without remittance note, box quantity, retained ST or entry tax
// rules). Those the document does not fill are 0; the credit type and base are looked up by the CFOP.
enum class ColunasItemImportacao { PorCategoria, PorTributacao, PrimeiraGeracao };
const inbound::LayoutItemEntrada& layoutItemImportacao(ColunasItemImportacao colunas);
// The taxation a DE_PARA row maps an item to, on the item's record, the same in every generation: the
// CFOP, the ICMS situation, the ICMS reduction (the ST's too), the ST's rate and value, the IPI
// situation, and the COFINS situation for both PIS and COFINS (they share it).
void gravaTributacaoDePara(inbound::RegistroItemEntrada& r, db::Query& dePara);

class GravacaoImportacao {
public:
    explicit GravacaoImportacao(MotorImportacaoXml& motor) : motor_(motor) {}

    // The control a refused check moved the focus to ("edt_Data", "edt_DataEmi",
    // "edt_CategoriaEntrada"); empty when none. The form applies and clears it.
    QString controleFocado;
    // cxDB_RegraFinanceira enabled; the return-report step locks it on a card-paid report.
    bool regraFinanceiraHabilitada = true;
    // The new invoice's key, 0 until the header is drawn.
    double novaChave = 0;
    // Called before each step of the unit with its name ("cabecalho", "boletins", "itens", ...) and 0,
    // before the hold on the document's key with "travaChave" (after its first check), and before
    // each item's insert with "item" and its number from 1 (an observation point).
    std::function<void(const QString& passo, int item)> observa;
    // True once the unit is committed: the invoice exists, and the form must not save it again.
    bool notaGravada = false;
    // The completion's waiting panel ("Aguarde, criando nota!") shown or hidden (interactive only),
    // and the import form closed at its end; the form installs both.
    std::function<void(bool visivel)> aguarde;
    std::function<void()> fechaFormulario;

    // B_GravaClick: the checks, then the unit of work, then the completion. A refused check shows its
    // message and aborts silently; a failure inside the unit raises kavro::Error with the wrapped
    // message. After the commit the invoice stays: a failing step (a refused confirmation after its
    // own box) raises the message that the invoice was saved, its number and the step that did not
    // run (db::FollowUps).
    void grava();
    // Checks 1 to 11, before anything is written.
    void verificacoesPrevias();

    // The computed base of an aggregated item: c(value) - c(discount) + c(expenses) + c(freight),
    // c bringing each to cents with halves to even.
    static double baseCalculada(double valor, double desconto, double despesas, double frete);
    // A tax the save recomputes, base x rate / 100, rounded to the cent as its column holds it (the
    // database's rounding, halves away from zero).
    static double impostoCentavos(double base, double aliquota);
    // The IPI the save gives the line `linha` of the item table: under automatic taxes (an NF-e) its
    // rules' rate on its base, the computed base when it has none, to the cent, when its situation is
    // taxed (or not in the register); otherwise the value the line holds (the document's).
    double ipiGravadoLinha(const db::Query& itens, int linha) const;
    // A header text of the XML as a number: every "." as the decimal comma; empty or not a number: 0.
    static double numeroTextoXml(const QString& texto);
    // A code left-padded with "0" to three characters (a longer one as it is).
    static QString tresDigitos(const QString& codigo);

    // Stores the supplier's XML text, whole, on the invoice: a unit of its own (a savepoint of a
    // caller's open transaction), so it never commits a caller's work.
    void gravaArquivoXML(double sequencialNotaEntrada);
    // Recomputes, when the save met a credited tax (geraCustoMedio), the unit value of every item of
    // the invoice through the workspace's item editor (Valor_Unitario), posting each row.
    // Every item of the new invoice recomputed through `custo` (the row in edit, the list's header of the
    // new invoice), by default the item editor's Valor_Unitario; posted row by row.
    using CustoItemImportado = std::function<void(db::Query& item, db::Query& nota)>;
    void atualizaDadosCustoMedioUnitario(double sequencialNotaEntrada, const CustoItemImportado& custo = {});
    // The purchase quantity of an item in the stock unit: the quantity by the purchase conversion
    // factor of its unit, unless the category asks for the stock quantity (INFORMAR_QTDE_AUX_MOV_ESTOQUE).
    double retornaQtd(double codigoMaterial, double produtoQtde, double qtdeConvertida, const QString& unidade);

private:
    // The first generation's save runs its own order over the shared steps.
    friend class GravacaoPrimeiraGeracao;
    // Inside the unit, in order.
    void passos();
    void postaPendentes();                  // 14
    void verificaItens();                   // 15
    void completaDistribuicao();            // 16, 17
    void verificaAplicacaoDireta();         // 18
    void verificaTotalTitulos();            // 19
    // The titles' sum equals the document's total at the generation's decimals (no titles: true).
    bool titulosConferemDocumento() const;
    void verificaEntidade();                // 20
    void verificaChaveRepetida();
    // The document's key as the invoice keeps it, and the unit's first act (comecaEscritaImportacao).
    QString chaveDocumento() const;
    void comecaEscrita();
    void gravaCabecalho();                  // 21
    void verificaOrdemCompraDireta();       // 22
    void gravaOrdensAnimais();              // 23
    void gravaBoletins();                   // 24
    void gravaMaterialFornecedor();         // 25
    void agregaItens();                     // 26
    void gravaConversoesDePara();           // 27
    void gravaItens();                      // 28
    void gravaObjetosCusto();               // 29
    void gravaOrdensEntregues();            // 30
    void gravaTitulos();                    // 31
    void gravaDocumentosReferenciados();    // 32
    void atualizaCaixasTransferencia();     // 33
    void conclui();                         // 35
    // The second generation's end: inside the unit the XML, the source file's move and the average
    // cost; after the commit the workspace reopened on the invoice, the message and the editor.
    void concluiDentroDaUnidade();
    void concluiReabrindoAreaTrabalho();
    void atualizaTelaNotaEntrada(double sequencialNotaEntrada);
    void restringeAreaTrabalhoEmpresaAtual(inbound::IAreaTrabalhoNota& area, double chave);
    // The inactive entity's error dialog and the stop inside the unit.
    [[noreturn]] void recusaEntidadeInativa();
    void manifestaConfirmacao();
    // After each item of a CT-e, with the item's row as it was inserted.
    void gravaParametrosCte(const inbound::RegistroItemEntrada& itemGravado);

    void executaPasso(const char* nome, void (GravacaoImportacao::*passo)());
    // A step after the commit: its observation point, then the step; any failure becomes the
    // message that the invoice is saved and this step did not run.
    void etapaAposGravacao(const char* nome, const char* descricao, const std::function<void()>& etapa);
    // The steps after the commit, saying that the invoice is saved, its number and key.
    db::FollowUps seguimentos() const;
    void gravaItem(int numero);
    void gravaDePara(const char* tabela, const char* sequencia, const char* chave, const char* de, const char* para,
                     const QString& codigoDe, const QString& codigoPara);
    // An information box (".:: Informação ::.") and the stop inside the unit, whose wrapped error
    // repeats the text.
    [[noreturn]] void paraComMensagem(const QString& texto);
    // A refusal of the items or titles inside the unit, with the generation's prefix and caption.
    [[noreturn]] void paraComMensagemItens(const QString& texto);
    bool cte() const;
    double categoria() const;
    int devolucao() const;

    MotorImportacaoXml& motor_;
    double codigoCliente_ = 0;
    double almoxarifadoLembrado_ = 0;
    double valorTotalCabecalho_ = 0;        // the header's VALOR_TOTAL as bound
    // The item written for each material: its key and warehouse (the cost objects' link).
    struct ItemGravado {
        double chave = 0;
        double almoxarifado = 0;
    };
    QHash<double, ItemGravado> itemDoMaterial_;
};

} // namespace kavro::xmlimport
