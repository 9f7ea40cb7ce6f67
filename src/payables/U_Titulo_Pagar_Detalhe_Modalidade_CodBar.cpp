// The bar-code entries of the modality form: the cut of a bank slip's entry by the row's bar-code
// type, the field grid and its copy back, the entry mode of the account-and-tax pages.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "framework/widgets/DBGrid.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "payables/CodigoBarraModalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include "framework/widgets/dbcontrols/DBEdit.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

namespace kavro::payables {

namespace {

// Runs a handler when its edit loses the focus.
class SaidaEntradaCodBar : public QObject {
public:
    // The edit passed as dono becomes the QObject parent, so the filter is destroyed with it and
    // needs no other owner.
    SaidaEntradaCodBar(QObject* dono, std::function<void()> saida) : QObject(dono), saida_(std::move(saida)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The handler runs before the edit itself sees the focus-out. It is guarded because
        // saidaEntradaBoletoPagina ends its refusals with Abort, and an exception must not travel
        // through Qt's event delivery.
        if (e->type() == QEvent::FocusOut)
            ui::guard([&] { saida_(); });
        // The base class returns false, so the event still reaches the edit; swallowing it would
        // leave the edit believing it has the focus.
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> saida_;
};

// The grid's or the entry mode's refresh when a layout group's choice changes.
void ligaGrupoLeiauteCodBar(QWidget* raiz, const char* grupo, const std::function<void(int)>& escolha)
{
    // Works on a plain group box whose buttons sit in a child QButtonGroup named "itens"; if
    // either is missing nothing is connected. idClicked reports clicks, not setChecked(), so
    // limpaEntradasCodigoBarra can reset a group without starting a rebuild.
    if (auto* g = raiz->findChild<QGroupBox*>(QLatin1String(grupo)))
        if (auto* itens = g->findChild<QButtonGroup*>(QStringLiteral("itens")))
            ui::connectGuarded(itens, &QButtonGroup::idClicked, g, [escolha](int id) { escolha(id); });
}

// The refusal shown, the focus back in the edit, the exit aborted.
[[noreturn]] void recusaNaEdicaoCodBar(QWidget* raiz, const RecusaModalidade& r, const char* edicao)
{
    // The message comes before the focus change, so the user returns from it to the edit. Being
    // [[noreturn]], callers need no return after the call.
    mostraRecusaModalidade(r);
    if (auto* e = raiz->findChild<QWidget*>(QLatin1String(edicao)))
        e->setFocus();
    throw Abort();
}

// Gives an empty string for a closed query, a missing column or a null bank alike; callers then
// depend on the bank tables finding no entry for it.
QString bancoDaModalidadeCodBar(const db::Query& m)
{
    const db::Field* f = m.active() ? m.findField(QStringLiteral("CODIGO_BANCO_MODALIDADE")) : nullptr;
    return f && !f->isNull() ? f->asString() : QString();
}

} // namespace

// Reads the choice from either kind of group, the data-bound one first. A group not found gives 0,
// while a plain group with nothing checked gives -1, so callers should test for > 0 or for an
// exact item and not for non-zero.
int TF_Titulo_Pagar_Detalhe_Modalidade::itemGrupoPagina(const QString& grupo) const
{
    if (auto* g = findChild<framework::TDBRadioGroup*>(grupo))
        return g->itemIndex();
    if (auto* g = findChild<QGroupBox*>(grupo))
        if (auto* itens = g->findChild<QButtonGroup*>(QStringLiteral("itens")))
            return itens->checkedId();
    return 0;
}

// The grid value edit of each collection page (bound to VALOR_CAMPO of the current grid line).
static const std::vector<std::pair<const char*, const char*>>& editsCampoBoletoPagina()
{
    // Pairs a page's object name with the name its value edit will get. The first is searched for,
    // so it must match the form exactly; the table is built on the first call and kept.
    static const std::vector<std::pair<const char*, const char*>> e = {
        {"TabDupBancariaBB", "dbeCampoBoletoBB"},         {"TabDupBancariaSantander", "dbeCampoBoletoSantander"},
        {"TabSheet_terceiro", "dbeCampoBoletoBrd"},       {"TabDupBancariaBradesco", "DBEdit157"},
        {"TabDupBancariaItau", "dbeCampoBoletoItau"},     {"TabDupBancariaReal", "dbeCampoBoletoReal"},
        {"TabSheet2", "dbeCampoBoletoHSBC"},              {"TabDupBancariaUnb", "dbeCampoBoletoUnb"},
        {"TabDupBancariaCtb", "dbeCampoBoletouCtb"},      {"TbSTitulosSicoob", "DBEdit184"},
        {"tabBanrisulTitulos", "edtBanrisulCampoCodBarraTT"}, {"tabSafraTitulos", "edtSafraCampoCodBarraTT"},
        {"tabSofisaTitulos", "edtSofisaCampoCodBarraTT"},
    };
    return e;
}

// Adds one grid and one value edit to each listed page that exists and has a box layout. Nothing
// guards against a second call, which would add another pair, so call it once, after the pages are
// built.
void TF_Titulo_Pagar_Detalhe_Modalidade::montaGradesCampoBoleto()
{
    for (const auto& [pagina, nome] : editsCampoBoletoPagina()) {
        auto* p = findChild<QWidget*>(QLatin1String(pagina));
        auto* l = p ? qobject_cast<QBoxLayout*>(p->layout()) : nullptr;
        if (!l)
            continue;
        // five lines of the grid: the field's description and its value
        auto* grade = new framework::TDBGrid;
        grade->setObjectName(QStringLiteral("grdCampoBoleto_") + QLatin1String(pagina));
        // The model is a child of its grid and goes with it, while the lines all come from the one
        // DS_Grid: the pages show the same data and share the current line.
        auto* modelo = new db::DatasetModel(&DS_Grid, grade);
        grade->setModel(modelo);
        grade->setReadOnly(true);
        // Has to follow setModel, since the header has no sections to hide before that. The third
        // column is hidden, which leaves the description and the value.
        grade->setColumnHidden(2, true);
        // Header, five rows and 4 pixels to spare: with a 25-pixel header and 30-pixel rows this
        // gives 25 + 150 + 4 = 179.
        grade->setFixedHeight(grade->horizontalHeader()->height() + 5 * grade->verticalHeader()->defaultSectionSize() + 4);
        // The layout makes the page the parent of the widget, so neither the grid nor the edit
        // below is deleted by hand.
        l->addWidget(grade);
        auto* valor = new framework::TDBEdit;
        valor->setObjectName(QLatin1String(nome));
        valor->setDataSource(&DS_Grid);
        valor->setDataField(QStringLiteral("VALOR_CAMPO"));
        // Passing false copies back just the line being left, not the whole grid.
        valor->OnExit = [this](QObject*) { SetaValorCampoBoleto(false); };
        l->addWidget(valor);
    }
}

// Two resets in one loop: the entry's text is cleared only for the banks in the list, but the
// layout group is put back for every row of the table.
void TF_Titulo_Pagar_Detalhe_Modalidade::limpaEntradasCodigoBarra()
{
    static const QStringList bancosFixos = {"1", "33", "237", "341", "356", "399", "409", "745"};
    for (const EntradaBoletoBanco& e : entradasBoletoBanco()) {
        if (bancosFixos.contains(QLatin1String(e.banco)))
            if (auto* entrada = findChild<QLineEdit*>(QLatin1String(e.entrada)))
                entrada->clear();
        // each layout group back on "Código de Barra"
        if (auto* g = findChild<framework::TDBRadioGroup*>(QLatin1String(e.grupoLeiaute)))
            g->setItemIndex(0);
        else if (auto* caixa = findChild<QGroupBox*>(QLatin1String(e.grupoLeiaute)))
            if (auto* itens = caixa->findChild<QButtonGroup*>(QStringLiteral("itens")); itens && itens->button(0))
                itens->button(0)->setChecked(true);
    }
}

// Reduces the item to the two layouts used here: -1 (nothing checked) and 0 give 0, the bar code;
// 1 or more gives 1, the typed line.
int TF_Titulo_Pagar_Detalhe_Modalidade::leiauteEntradaBoleto(const QString& grupo) const
{
    return itemGrupoPagina(grupo) > 0 ? 1 : 0;
}

// Rebuilds the grid from the bank, the type and the chosen layout. With no entry for the bank or
// no type, it returns before closing the query and the old lines stay; with a type that yields no
// fields, the grid is left closed.
void TF_Titulo_Pagar_Detalhe_Modalidade::montaGridCamposBoleto()
{
    const db::Query& m = modalidades();
    const QString banco = bancoDaModalidadeCodBar(m);
    const EntradaBoletoBanco* entrada = entradaBoletoBanco(banco, leiaute_pagfor);
    if (!entrada)
        return;
    const db::Field* tipo = m.findField(QStringLiteral("ID_TIPO_CODBAR"));
    if (!tipo || tipo->isNull())
        return;
    // bank 237's grid follows the Pagfor page's layout whatever the page
    const QString grupo = QLatin1String(entrada->banco) == QLatin1String("237") ? QStringLiteral("rg_Linha_Barra")
                                                                               : QLatin1String(entrada->grupoLeiaute);
    Q_Grid.close();
    const auto campos = camposGridBoleto(configuracaoCodBar_.pecas(tipo->value(), leiauteEntradaBoleto(grupo)), m);
    if (campos.empty())
        return;
    // Marks the grid as being filled while the lines are appended. The scope guard lowers the flag
    // even if an append or post throws, so it cannot stay raised.
    gridMontando_ = true;
    const db::ScopeExit fim{[this] { gridMontando_ = false; }};
    Q_Grid.open();
    for (const CampoGridBoleto& c : campos) {
        Q_Grid.append();
        Q_Grid.fieldByName(QStringLiteral("DESCRICAO_CAMPO")).setAsString(c.descricao);
        Q_Grid.fieldByName(QStringLiteral("VALOR_CAMPO")).setAsString(c.valor);
        // The line carries the name of its modality column; SetaValorCampoBoleto needs it to know
        // where the value goes back.
        Q_Grid.fieldByName(QStringLiteral("NOME_CAMPO")).setAsString(c.nomeCampo);
        Q_Grid.post();
    }
    // The last append leaves the cursor on the final line, so it is taken back to the top, where
    // the value edit starts.
    Q_Grid.first();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::SetaValorCampoBoleto(bool todosCampos)
{
    db::Query& m = modalidades();
    if (!m.editing() || !Q_Grid.active() || Q_Grid.isEmpty())
        return;
    // The description is left empty because only the column name and the value are taken from the
    // grid.
    const auto grava = [&] {
        gravaCampoGridBoleto(CampoGridBoleto{{}, Q_Grid.fieldByName(QStringLiteral("NOME_CAMPO")).asString(),
                                             Q_Grid.fieldByName(QStringLiteral("VALOR_CAMPO")).asString()},
                             m);
    };
    if (!todosCampos) {
        grava();
        return;
    }
    // A value still being edited is posted first, because the loop below moves the cursor.
    if (Q_Grid.editing())
        Q_Grid.post();
    gridMontando_ = true;
    const db::ScopeExit fim{[this] { gridMontando_ = false; }};
    // The loop moves the shared cursor and does not restore it, so the grid is left at its end
    // afterwards.
    for (Q_Grid.first(); !Q_Grid.eof(); Q_Grid.next())
        grava();
}

// Cuts the entry into the row's columns, then rebuilds the grid from them, and only then reports a
// refusal. The order matters: Abort ends the method, so a message shown first would leave the grid
// with the values from before the cut.
void TF_Titulo_Pagar_Detalhe_Modalidade::cortaEntradaBoleto(const QString& texto)
{
    const EntradaBoletoBanco* entrada = entradaBoletoBanco(bancoDaModalidadeCodBar(modalidades()), leiaute_pagfor);
    if (!entrada || !entradaParaCorte(*entrada, texto))
        return;
    db::Query& m = modalidades();
    // Kept outside the try so that the refusal can wait until the grid has been rebuilt.
    std::optional<RecusaModalidade> recusa;
    try {
        const auto& pecas = configuracaoCodBar_.pecas(m.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value(),
                                                      leiauteEntradaBoleto(QLatin1String(entrada->grupoLeiaute)));
        // Without parts for this type, or with the row not in edit, nothing is cut; the grid is
        // rebuilt all the same.
        if (!pecas.empty() && m.editing())
            recusa = cortaCodigoBarra(texto, pecas, m);
    } catch (...) {
        // the grid is rebuilt also when the cut fails
        montaGridCamposBoleto();
        throw;
    }
    montaGridCamposBoleto();
    if (recusa) {
        mostraRecusaModalidade(*recusa);
        throw Abort();
    }
}

// Takes the text from the entry that belongs to the row's bank and cuts it. An unknown bank or a
// missing edit does nothing.
void TF_Titulo_Pagar_Detalhe_Modalidade::SetarCodBarraBoleto()
{
    const EntradaBoletoBanco* entrada = entradaBoletoBanco(bancoDaModalidadeCodBar(modalidades()), leiaute_pagfor);
    if (!entrada)
        return;
    if (auto* e = findChild<QLineEdit*>(QLatin1String(entrada->entrada)))
        cortaEntradaBoleto(e->text());
}

void TF_Titulo_Pagar_Detalhe_Modalidade::enterEntradaBoleto()
{
    SetarCodBarraBoleto();
}

// Checks the entry of the row's bank when the focus leaves it. The steps are ordered: refusals
// throw first, then bank 33 stores the code, and last a typed line is cut into its fields.
void TF_Titulo_Pagar_Detalhe_Modalidade::saidaEntradaBoletoPagina()
{
    db::Query& m = modalidades();
    const QString banco = bancoDaModalidadeCodBar(m);
    const EntradaBoletoBanco* entrada = entradaBoletoBanco(banco, leiaute_pagfor);
    auto* edicao = entrada ? findChild<QLineEdit*>(QLatin1String(entrada->entrada)) : nullptr;
    if (!edicao)
        return;
    const QString texto = edicao->text();
    // The name is tested by its first character: an empty one means the page has no supplier-bank
    // edit, and the column is read instead.
    const auto* fornecedor = *entrada->bancoFornecedor ? findChild<QLineEdit*>(QLatin1String(entrada->bancoFornecedor)) : nullptr;
    const LeiauteEntrada leiaute = leiauteEntradaBoleto(QLatin1String(entrada->grupoLeiaute)) == 1 ? LeiauteEntrada::LinhaDigitavel
                                                                                                : LeiauteEntrada::CodigoBarra;
    const QString modalidade = m.active() ? m.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString() : QString();
    // the supplier-bank edit shows CODIGO_BANCO_FORNECEDOR; without the edit the row's column answers
    const QString bancoFornecedor = fornecedor ? fornecedor->text()
                                    : m.active() ? m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).asString()
                                                 : QString();
    if (const auto recusa = saidaEntradaBoleto(*entrada, texto, leiaute, modalidade, bancoFornecedor)) {
        // Warnings concern another field, so they have their own caption and send the focus to
        // campoFoco. Other refusals return the focus to the entry itself. Both abort.
        if (recusa->tipo == ui::MessageKind::Warning) {
            ui::Message aviso;
            aviso.kind = recusa->tipo;
            aviso.text = recusa->texto;
            aviso.caption = tituloAdvertenciaBancoFornecedor();
            ui::dialogs().show(aviso);
            if (auto* e = findChild<QWidget*>(recusa->campoFoco))
                e->setFocus();
            throw Abort();
        }
        recusaNaEdicaoCodBar(this, *recusa, entrada->entrada);
    }
    // bank 033 keeps the slip's bar code once checked
    if (QLatin1String(entrada->banco) == QLatin1String("33") && entradaConferida(*entrada, modalidade) && !texto.isEmpty() && m.editing()) {
        // Starts as the text typed, which is right for a bar code; for a typed line the conversion
        // writes its result over it before it is stored.
        QString codigo = texto;
        if (leiaute == LeiauteEntrada::LinhaDigitavel)
            linhaDigitavelParaCodigoBarra(texto, codigo);
        m.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).setAsString(codigo);
    }
    // A bar code is not cut here, only on Enter; a typed line is cut on leaving as well.
    if (leiaute == LeiauteEntrada::LinhaDigitavel)
        enterEntradaBoleto();
}

// Connects the bar-code entries, clear buttons, small exits and tax pages. It looks widgets up by
// name, so the pages must exist already, and it sets OnExit directly, replacing any handler those
// edits had.
void TF_Titulo_Pagar_Detalhe_Modalidade::ligaPaginasTributo()
{
    for (const EntradaBoletoBanco& e : entradasBoletoBanco()) {
        if (auto* edicao = findChild<QLineEdit*>(QLatin1String(e.entrada))) {
            // Enter goes straight to the cut and skips the checks of saidaEntradaBoletoPagina,
            // which belong to the loss of focus.
            ui::connectGuarded(edicao, &QLineEdit::returnPressed, this, [this] { enterEntradaBoleto(); });
            edicao->installEventFilter(new SaidaEntradaCodBar(edicao, [this] { saidaEntradaBoletoPagina(); }));
        }
        // The rg_Linha_Barra group is left out here because it gets a fuller handler further down;
        // connecting both would run the rebuild twice for one click.
        if (qstrcmp(e.grupoLeiaute, "rg_Linha_Barra") != 0)
            ligaGrupoLeiauteCodBar(this, e.grupoLeiaute, [this](int) { montaGridCamposBoleto(); });
    }
    // The click handler holds a reference to its row, so the table must outlive the buttons.
    for (const BotaoLimpaCodBar& b : botoesLimpaCodBar())
        if (auto* botao = findChild<QAbstractButton*>(QLatin1String(b.botao)))
            ui::connectGuarded(botao, &QAbstractButton::clicked, this, [this, &b] {
                for (const char* nome : b.edicoes)
                    if (auto* e = findChild<QLineEdit*>(QLatin1String(nome)))
                        e->clear();
                // An empty name in the table means the button moves no focus; an empty coluna
                // below likewise means there is no column to clear.
                if (*b.foco)
                    if (auto* e = findChild<QWidget*>(QLatin1String(b.foco)))
                        e->setFocus();
                db::Query& m = modalidades();
                if (*b.coluna && m.editing()) {
                    m.fieldByName(QLatin1String(b.coluna)).clear();
                    // the bound edits show the emptied row
                    for (const char* nome : b.edicoes)
                        if (auto* e = findChild<QLineEdit*>(QLatin1String(nome)))
                            e->clear();
                }
            });
    // Small exits: the favoured party's kind, HSBC's purpose, the Pagfor DOC/TED kind.
    const auto naEdicao = [this](void (*regra)(db::Query&)) {
        // Turns a plain rule on the query into an exit handler that runs it only while the row is
        // in edit, so merely walking through the fields changes nothing.
        return [this, regra](QObject*) {
            if (modalidades().editing())
                regra(modalidades());
        };
    };
    // The edits are found by the column they are bound to and not by name, ignoring case, so each
    // edit on these tabs bound to that column gets the rule.
    for (const char* aba : {"TabBradesco", "TabHSBC", "tabSofisa", "tabBanrisul", "tabSafra"})
        if (auto* a = findChild<QWidget*>(QLatin1String(aba)))
            for (framework::TDBEdit* e : a->findChildren<framework::TDBEdit*>())
                if (e->dataField().compare(QLatin1String("RAZAO_SOCIAL_FAVORECIDO"), Qt::CaseInsensitive) == 0)
                    e->OnExit = naEdicao(&tipoPessoaSaidaFavorecido);
    // On this tab the purpose depends on two inputs, the favoured party's document and the account
    // type, so leaving either one applies the same rule.
    if (auto* a = findChild<QWidget*>(QStringLiteral("TabHSBC"))) {
        for (framework::TDBEdit* e : a->findChildren<framework::TDBEdit*>())
            if (e->dataField().compare(QLatin1String("CNPJ_CPF_FAVORECIDO"), Qt::CaseInsensitive) == 0)
                e->OnExit = naEdicao(&finalidadePadraoHsbc);
        if (auto* g = a->findChild<framework::TDBRadioGroup*>(QStringLiteral("rgTipoContaHSBC")))
            g->OnExit = naEdicao(&finalidadePadraoHsbc);
    }
    if (auto* hora = findChild<framework::TDBEdit*>(QStringLiteral("dbeHoraConsultaSaldoDOC")))
        hora->OnExit = [this](QObject*) {
            if (modalidades().editing())
                tipoDocTedPadraoPagfor(modalidades());
            // The focus moves on even when the row is not in edit and no default was applied.
            if (auto* g = findChild<QWidget*>(QStringLiteral("rgTipoDocTedPagfor")))
                g->setFocus();
        };
    // bank 237's Pagfor layout: the label follows the choice; the supplier-bank exit refreshes the type and grid
    ligaGrupoLeiauteCodBar(this, "rg_Linha_Barra", [this](int id) {
        if (auto* rotulo = findChild<QLabel*>(QStringLiteral("lb_Linha_Barra")))
            rotulo->setText(id == 1 ? QStringLiteral("Linha Digitável") : QStringLiteral("Código de Barra"));
        const db::Query& m = modalidades();
        const db::Field* fornecedor = m.active() ? m.findField(QStringLiteral("CODIGO_BANCO_FORNECEDOR")) : nullptr;
        // With no supplier bank there is nothing to check, and the grid alone is rebuilt.
        // Otherwise the bank's exit runs, which may refuse and abort; connectGuarded is what
        // receives that.
        if (!fornecedor || fornecedor->isNull())
            montaGridCamposBoleto();
        else
            DBEdit19Exit(nullptr);
    });
    for (const PaginaTributoBanco& p : paginasTributoBanco()) {
        if (auto* e = findChild<framework::TDBEdit*>(QLatin1String(p.codigoBarra)))
            e->OnExit = [this](QObject*) { saidaCodigoBarraTributoPagina(); };
        // Blocks are stored from 0 but handled from 1: the edit at blocos[2] calls
        // saidaBlocoTributoPagina(3).
        for (int i = 0; i < 4; ++i)
            if (auto* e = findChild<framework::TDBEdit*>(QLatin1String(p.blocos[i])))
                e->OnExit = [this, i](QObject*) { saidaBlocoTributoPagina(i + 1); };
        ligaGrupoLeiauteCodBar(this, p.grupoLeiaute, [this](int id) {
            // Item 0 selects mode "B" and any other item "L". The call only sets the read-only
            // flags, so aplicaAbasBanco must follow for the edits to change.
            configuraEntradaCodBarTributo(id == 0 ? QStringLiteral("B") : QStringLiteral("L"));
            aplicaAbasBanco();
        });
    }
}

// Checks the tax page's bar code and then locks or frees the due-date edit. It also runs at the
// end of a block's exit, once the blocks have given a code.
void TF_Titulo_Pagar_Detalhe_Modalidade::saidaCodigoBarraTributoPagina()
{
    db::Query& m = modalidades();
    const QString banco = bancoDaModalidadeCodBar(m);
    const PaginaTributoBanco* pagina = paginaTributoBanco(banco);
    if (!pagina || !m.editing())
        return;
    const db::Query* t = titulo();
    // The title may be absent or closed; the check then receives a null QDate instead of the issue
    // date.
    const db::Field* emissao = t && t->active() ? t->findField(QStringLiteral("DATA_EMISSAO")) : nullptr;
    bool vencimento = false;
    // The check fills vencimento as it runs. A refusal throws here, so the due-date edit keeps its
    // earlier state.
    if (const auto recusa = saidaCodigoBarraTributo(m, banco, emissao ? emissao->asDate() : QDate(), vencimento))
        recusaNaEdicaoCodBar(this, *recusa, pagina->codigoBarra);
    abasBanco.controle(QLatin1String(pagina->vencimento)).somenteLeitura = vencimento;
    aplicaAbasBanco();
}

// Takes a block number from 1 to 4; it is used as indice - 1 without a range check. It returns at
// once when the page is in bar-code mode, where the blocks do not count.
void TF_Titulo_Pagar_Detalhe_Modalidade::saidaBlocoTributoPagina(int indice)
{
    db::Query& m = modalidades();
    const PaginaTributoBanco* pagina = paginaTributoBanco(bancoDaModalidadeCodBar(m));
    if (!pagina || !m.editing() || leiauteEntradaBoleto(QLatin1String(pagina->grupoLeiaute)) != 1)
        return;
    std::array<QString, 4> blocos;
    // Reads all four blocks from the row, not from the edits: i = 0 gives LINHA_DIGITAVEL_BLOCO1
    // and i = 3 gives LINHA_DIGITAVEL_BLOCO4.
    for (int i = 0; i < 4; ++i)
        blocos[i] = m.fieldByName(QStringLiteral("LINHA_DIGITAVEL_BLOCO%1").arg(i + 1)).asString();
    // Only the block just left is checked, with the first block passed along. For indice 3 that is
    // blocos[2], and a refusal returns the focus to the edit at the same position.
    if (const auto recusa = verificaBlocoArrecadacao(blocos[indice - 1], indice, blocos[0]))
        recusaNaEdicaoCodBar(this, *recusa, pagina->blocos[indice - 1]);
    // An empty result leaves CODIGO_BARRA_BOLETO as it was. When there is a code it is stored
    // first, because the bar-code exit that follows works from the row.
    if (const auto codigo = codigoDosBlocosArrecadacao(blocos)) {
        m.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).setAsString(*codigo);
        saidaCodigoBarraTributoPagina();
    }
}

// Works out which edits of the tax page are read-only for mode "B" or "L" and stores that in
// abasBanco without applying it; the caller has to run aplicaAbasBanco.
void TF_Titulo_Pagar_Detalhe_Modalidade::configuraEntradaCodBarTributo(const QString& modo)
{
    const db::Query& m = modalidades();
    const PaginaTributoBanco* pagina = paginaTributoBanco(bancoDaModalidadeCodBar(m));
    if (!pagina)
        return;
    const db::Field* codigo = m.active() ? m.findField(QStringLiteral("CODIGO_BARRA_BOLETO")) : nullptr;
    const db::Query* t = titulo();
    const db::Field* emissao = t && t->active() ? t->findField(QStringLiteral("DATA_EMISSAO")) : nullptr;
    // The answer comes from the code already in the row. With the query closed or the column
    // missing it is false, and the state is worked out as for a code without a due date.
    const bool vencimento = codigo && possuiVencimentoCodBar(codigo->asString(), emissao ? emissao->asDate() : QDate());
    for (const auto& [controle, somenteLeitura] : estadoEntradaCodBarTributo(*pagina, modo, vencimento))
        abasBanco.controle(QLatin1String(controle)).somenteLeitura = somenteLeitura;
}

} // namespace kavro::payables
