#pragma once
// The bank pages of the payment-modality form as plain state: for every bank tab, inner page control,
// page, panel, label and control it holds visible (a page: its tab), enabled, read-only, caption,
// maximum length, active page and, for a radio group, each item's enabling and the chosen item. It
// starts as the form's design (everything visible and enabled) and keeps its state from one set-up to
// the next: the rules change it, never rebuild it. The form pushes it to its widgets by objectName
// (acoesAbasBanco + framework::aplicaAcoesTela).
//
// Which page, panel and item a paying bank shows for each release form lives in tables
// (TabelasAbasBanco.cpp, the list-driven banks in AbasBancoListas.cpp); this unit runs them in order.
#include "framework/widgets/AcoesTela.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <optional>
#include <vector>

namespace kavro::payables {

struct EstadoControleAba {
    bool visivel = true;             // a page: its tab
    bool habilitado = true;
    bool somenteLeitura = false;
    std::optional<QString> legenda;
    std::optional<int> tamanhoMaximo;
    std::optional<QString> paginaAtiva;   // a page control
    std::optional<int> itemEscolhido;     // a radio group set by a rule
    std::map<int, bool> itens;            // a radio group's items enabled or not (unlisted: enabled)
    std::optional<bool> corMenu;          // an edit painted read-only (menu) or editable (window)

    bool operator==(const EstadoControleAba&) const = default;
    bool itemHabilitado(int item) const
    {
        const auto i = itens.find(item);
        return i == itens.end() || i->second;
    }
};

enum class EstadoLinhaAba { Fechada, Consulta, Edicao, Insercao };

// The row, the title and the company the set-up reads and writes, and the operations of the form's
// other units it calls. Each operation's default does nothing.
class LinhaAbasBanco {
public:
    virtual ~LinhaAbasBanco() = default;
    virtual EstadoLinhaAba estado() const = 0;
    // The modality row (MainTable) and the title of the list form.
    virtual QVariant campo(const QString& coluna) const = 0;
    virtual void grava(const QString& coluna, const QVariant& valor) = 0;
    virtual QVariant campoTitulo(const QString& coluna) const = 0;
    // Reopens Q_EmpresaLocal for the company; false when it has no row.
    struct Empresa {
        QVariant razaoSocial, tipoPessoa, cgc;
    };
    virtual std::optional<Empresa> empresaLocal(const QVariant& codigoEmpresa) = 0;
    // A field of the title's supplier (KAVRO_MAT.Fornecedor by Codigo_Fornecedor).
    virtual QVariant campoFornecedor(const QString& /*coluna*/) { return {}; }
    // The text of the Santander release-form chooser (empty: none chosen).
    virtual QString textoFormaLancamentoSantander() const { return {}; }
    // The item chosen in a radio group of another unit (the bill pages' "Tipo Lay-Out"), -1 for none.
    virtual int itemEscolhido(const QString& /*grupo*/) const { return 0; }

    virtual void montaGridCamposBoleto() {}
    virtual void fechaGridBoleto() {}
    virtual void configuraEntradaCodBarTributo(const QString& /*tipo*/) {}
    virtual void saidaFilialCitibank() {}
    // The supplier-bank exit of a page (the edit's objectName).
    virtual void saidaBancoFornecedor(const QString& /*edit*/) {}
    virtual void cliqueTipoChaveBanrisul() {}
    virtual void cliqueTipoDocTedPagfor() {}
    virtual void abreListasPagamentoBanco() {}
    // Empties the text of an entry that holds no column (a bar-code entry, a bank-name label).
    virtual void esvaziaEntrada(const QString& /*controle*/) {}
};

// One bank tab: its code, tab sheet, caption, inner page control and pages.
struct BancoAba {
    const char* codigo;
    const char* aba;
    const char* legenda;
    const char* paginas;
    std::vector<const char*> paginasInternas;
};
const std::vector<BancoAba>& bancosAbas();

class ModeloAbasBanco {
public:
    ModeloAbasBanco();

    // The state of a control; one the model does not hold yet starts as the design.
    EstadoControleAba& controle(const QString& nome);
    const EstadoControleAba* procura(const QString& nome) const;
    bool visivel(const QString& nome) const;
    bool habilitado(const QString& nome) const;
    const std::map<QString, EstadoControleAba>& controles() const { return controles_; }

    // Chooses the bank tab, empties V_ModalidadePagamento, reopens the lists of the list-driven banks
    // and runs the set-up.
    void mostraTabBanco(LinhaAbasBanco& linha, const QString& leiautePagfor);
    // The per-bank set-up, then the favoured party, payer and drawer.
    void configuraAbasBanco(LinhaAbasBanco& linha, const QString& leiautePagfor);
    // The inner pages the show chooses for 237 Pagfor and 399 (the visible tab only).
    void escolhePaginasInternas(LinhaAbasBanco& linha);

    // The release form last handled by a list-driven bank's clearing.
    QString vModalidadePagamento;
    // The operations of the other units the set-up called, in order ("montaGridCamposBoleto",
    // "configuraEntradaCodBarTributo(B)", "saidaFilialCitibank", ...).
    QStringList chamadas;

    // Helpers of the tables' units.
    void mostraPagina(const BancoAba& banco, const QString& pagina, const QStringList& mantem = {});
    void aplicaConjunto(const QString& nome, int item, bool valor, bool propriedadeVisivel);
    void chama(LinhaAbasBanco& linha, const QString& operacao);

private:
    void favorecidoPadrao(LinhaAbasBanco& linha);
    std::map<QString, EstadoControleAba> controles_;
};

// Writes to the row happen only while it is in edit or insert state.
bool linhaEditando(const LinhaAbasBanco& linha);
void gravaSeEditando(LinhaAbasBanco& linha, const QString& coluna, const QVariant& valor);
QString textoCampo(const LinhaAbasBanco& linha, const QString& coluna);

// The set-up of one bank from its tables (TabelasAbasBanco.cpp); false for a bank it has none of.
bool configuraBancoTabelado(ModeloAbasBanco& modelo, LinhaAbasBanco& linha, const QString& banco, const QString& leiaute);
// The set-up and clearing of 41, 422, 637 and 756 (AbasBancoListas.cpp); false for another bank.
bool configuraBancoLista(ModeloAbasBanco& modelo, LinhaAbasBanco& linha, const QString& banco);
// The release-form groups of a list-driven bank that hold the code (whole codes only).
QStringList gruposDoCodigoLista(const QString& banco, const QString& codigo);

// The model as the framework's control actions: visibility, enabling, read-only, captions, active
// pages, item enabling, chosen items, lengths and colours of every control it holds.
// With `aplicado` (what was pushed last), only the controls whose state changed since.
framework::AcoesTela acoesAbasBanco(const ModeloAbasBanco& modelo, const std::map<QString, EstadoControleAba>* aplicado = nullptr);

} // namespace kavro::payables
