#pragma once
// The bank fields and coded look-ups of the modality form as data and plain rules: the paying bank's
// exit, the supplier-bank searches and exits of the credit and collection pages, the bar-code type,
// the social-security payment parameter, the CitiBank branch, and the bank register buttons. The
// rules read and write the modality row; the form reads its edits, shows the boxes, focuses, opens
// the searches and rebuilds the grid.
#include "payables/ModalidadeTitulo.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace kavro::db {
class Query;
}

namespace kavro::payables {

// When F3 (any shift state) in an edit clicks its search button.
enum class TeclaF3Campo { Sempre, EditHabilitado, BotaoHabilitado, BotaoVisivel, BotaoHabilitadoVisivel, Nenhuma };

// A supplier-bank search: its page, button, edit and F3 rule (the paying bank's DBEdit2 first).
struct PesquisaBancoPagina {
    const char* pagina;
    const char* botao;
    const char* edit;
    TeclaF3Campo f3;
};
const std::vector<PesquisaBancoPagina>& pesquisasBancoPaginas();

// The credit-account exits by family.
enum class SaidaCreditoBanco {
    Pagfor,    // look-up always, errors ignored
    Dda,       // as Pagfor, and the DDA panel by the bank
    Hsbc,      // only for a bank not null and not 0, errors ignored
    Brasil,    // a bank's text not empty; bank 1 empties the chamber
    Comum,     // a bank's text not empty, else the name cleared
    Cnab240,   // as Comum; a bank not found: the box and the focus, the exit goes on
    Lista      // a trimmed text not empty; a bank not found refuses the exit
};
struct SaidaCreditoPagina {
    const char* edit;
    SaidaCreditoBanco tipo;
};
const std::vector<SaidaCreditoPagina>& saidasCreditoBanco();

// A collection-page bank exit: the bank-name label and the page's bar-code type field.
struct SaidaCobrancaPagina {
    const char* edit;
    const char* rotulo;
    const char* tipoCodBar;
    bool errosIgnorados;
    bool avisaNaoEncontrado;   // the CNAB 240 page of bank 237
};
const std::vector<SaidaCobrancaPagina>& saidasCobrancaBanco();

// A bar-code type field of a collection page.
struct CampoTipoCodBar {
    const char* edit;
    const char* botao;
    const char* rotulo;
    const char* banco;   // the page's supplier-bank edit
    TeclaF3Campo f3;
    bool errosIgnorados;
};
const std::vector<CampoTipoCodBar>& camposTipoCodBar();
const CampoTipoCodBar* campoTipoCodBar(const QString& edit);

// A social-security payment-parameter field (bound to CODIGO_PARAMETRO_PAG_INSS).
struct CampoParametroInss {
    const char* pagina;
    const char* edit;
    const char* botao;
    const char* rotulo;   // its description label ("" none)
    bool hsbc;
    TeclaF3Campo f3;
};
const std::vector<CampoParametroInss>& camposParametroInss();
// The field of a tax page (nullptr for a page without one).
const CampoParametroInss* campoParametroInssDaPagina(const QString& pagina);

// The "Cadastrar Bancos" buttons and the page each sits on ("" above the pages).
struct BotaoCadastroBanco {
    const char* pagina;
    const char* botao;
};
const std::vector<BotaoCadastroBanco>& botoesCadastroBanco();

// Whether F3 clicks the button.
bool f3ClicaBotao(TeclaF3Campo regra, bool editHabilitado, bool botaoHabilitado, bool botaoVisivel);

// The searches' statements: banks by name (only those with electronic payment for the paying bank),
// a bank's bar-code types by description (:codigo_banco bound), the payment parameters.
QString sqlPesquisaBancoModalidade(bool soPagamentoEletronico);
QString sqlPesquisaTipoCodBar();
QString sqlPesquisaParametroInss();

// The paying bank's exit, steps 1 to 5: the supplier's bank by default, the bank's name and layout.
// A refusal (the box to show; then every bank page hidden and a silent abort) for a bank without
// electronic payment or layout; nullopt when the bank pages are to be chosen.
ResultadoModalidade saidaBancoModalidade(db::Query& m, QString& leiautePagfor);

// What a bank field's exit answers the form.
struct ResultadoCampoBanco {
    std::optional<RecusaModalidade> aviso;   // the box to show (campoFoco: the edit that takes the focus)
    bool recusa = false;                     // the exit refused after the box
    std::optional<bool> painelDda;           // the DDA page's Panel14 shown or hidden
    std::optional<QString> rotulo;           // the bank-name label's text (nullopt: unchanged)
};

ResultadoCampoBanco saidaBancoCredito(db::Query& m, SaidaCreditoBanco tipo, const QString& edit);
// Steps 1 to 5 of a collection-page exit; the caller runs the type check after.
ResultadoCampoBanco saidaBancoCobranca(db::Query& m, const SaidaCobrancaPagina& pagina, double& novoCodBanco);

// The type check: a refusal (warning titled as tituloAdvertenciaBancoFornecedor, focus on the page's bank edit) for an empty bank; else the
// type's description among the bank's types (empty when it is none of them; nullopt: a look-up error
// the page ignores). The caller rebuilds the grid.
struct ResultadoTipoCodBar {
    ResultadoModalidade recusa;
    std::optional<QString> descricao;
};
ResultadoTipoCodBar verificaTipoCodBar(const db::Query& m, const CampoTipoCodBar& campo);

// The payment-parameter checks: the standard one (a box for a code not found, id and description
// cleared, the code kept) and the HSBC credit page's (no box). A database error reaches the caller
// with the row as it was.
ResultadoModalidade saidaParametroInss(db::Query& m);
void saidaParametroInssHsbc(db::Query& m);

// The CitiBank branch of the code among the form's list; empty when none or no code.
QString nomeFilialCitiBank(const QString& sqlFiliais, const QVariant& codigoFilial);

} // namespace kavro::payables
