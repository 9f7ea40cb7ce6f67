// The release-form choosers of the fixed-list banks on the modality form, and its PIX key entries:
// the combos bound to DESCRICAO_MODALIDADE, their change, the key filter and the key exit.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "payables/ChavePixModalidade.h"
#include "payables/FormasLancamentoBanco.h"
#include "payables/GruposPaginasBanco.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kavro::payables {

namespace {

// Pagfor's and HSBC's combos take no key; a PIX key entry takes the keys its type lets through and
// checks the key when it is left.
class TeclasFormaLancamento : public QObject {
public:
    TeclasFormaLancamento(TF_Titulo_Pagar_Detalhe_Modalidade& f) : QObject(&f), f_(f) {}

    bool eventFilter(QObject* alvo, QEvent* e) override
    {
        if (comboDescartaTeclas(alvo->objectName()))
            return e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
        if (!grupoChavePix(alvo->objectName()))
            return false;
        if (e->type() == QEvent::KeyPress)
            return teclaChave(alvo, static_cast<QKeyEvent*>(e));
        if (e->type() == QEvent::FocusOut && !f_.chavePixSaida(alvo->objectName()))
            if (auto* w = qobject_cast<QWidget*>(alvo))
                w->setFocus();
        return false;
    }

private:
    bool teclaChave(QObject* alvo, QKeyEvent* k)
    {
        const QString tipo = f_.modalidades().active() ? f_.modalidades().fieldByName(QStringLiteral("TIPO_CHAVE")).asString() : QString();
        const QChar tecla = k->key() == Qt::Key_Backspace ? QChar(0x08) : (k->text().isEmpty() ? QChar() : k->text()[0]);
        if (tecla.isNull() || (!tecla.isPrint() && tecla != QChar(0x08)))
            return false;
        QString texto;
        if (auto* l = qobject_cast<QLineEdit*>(alvo))
            texto = l->text();
        else if (auto* p = qobject_cast<QPlainTextEdit*>(alvo))
            texto = p->toPlainText();
        else if (auto* t = qobject_cast<QTextEdit*>(alvo))
            texto = t->toPlainText();
        const auto novo = teclaChavePix(tipo, texto, tecla);
        if (!novo)
            return true;
        // "+55" before a first digit, the caret at the end; the key itself is then handled
        if (texto.size() == 1 && novo->startsWith(QLatin1String("+55")) && !texto.startsWith(QLatin1Char('+'))) {
            const QString prefixo = QStringLiteral("+55") + texto;
            if (auto* l = qobject_cast<QLineEdit*>(alvo)) {
                l->setText(prefixo);
                l->end(false);
            } else if (auto* p = qobject_cast<QPlainTextEdit*>(alvo)) {
                p->setPlainText(prefixo);
                p->moveCursor(QTextCursor::End);
            }
        }
        return false;
    }

    TF_Titulo_Pagar_Detalhe_Modalidade& f_;
};

// A group's choice into its column before its rule reads the row.
void escreveGrupoForma(framework::TDBRadioGroup& g)
{
    db::Field* f = g.field();
    const int i = g.itemIndex();
    if (f && f->dataSet().editing() && i >= 0 && i < g.values().size())
        f->setAsString(g.values()[i]);
}

} // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::montaGruposFormaLancamento()
{
    const auto grupo = [this](const char* nome) { return findChild<framework::TDBRadioGroup*>(QLatin1String(nome)); };
    const auto regra = [this](auto corpo) {
        std::unique_ptr<LinhaAbasBanco> linha = linhaAbas();
        corpo(*linha);
        aplicaAbasBanco();
    };
    for (const GrupoChavePix& g : gruposChavePix())
        if (auto* r = grupo(g.grupo))
            r->OnChange = [this, r, regra, nome = QLatin1String(g.grupo), banrisul = qstrcmp(g.banco, "41") == 0](QObject*) {
                escreveGrupoForma(*r);
                regra([&](LinhaAbasBanco& l) {
                    tipoChavePixAlterado(abasBanco, l, nome);
                    if (banrisul)
                        tipoChaveBanrisulClick(abasBanco, l);
                });
            };
    for (const char* c : {"rgpBanrisulCamaraCompensacao", "rgpSafraCamaraCompensacao"})
        if (auto* r = grupo(c))
            r->OnChange = [this, r, regra](QObject*) {
                escreveGrupoForma(*r);
                regra([&](LinhaAbasBanco& l) { camaraCompensacaoBanrisulClick(abasBanco, l); });
            };
    for (const GrupoLeiauteAba& g : gruposLeiauteAbas()) {
        const QString nome = QLatin1String(g.grupo);
        if (auto* r = grupo(g.grupo)) {
            r->OnChange = [this, r, regra, nome](QObject*) {
                regra([&](LinhaAbasBanco& l) { leiauteAbaClick(abasBanco, l, nome, r->itemIndex()); });
            };
        } else if (auto* caixa = findChild<QGroupBox*>(nome)) {
            // a slip entry's layout group: its choice of bar code or typable line
            if (auto* itens = caixa->findChild<QButtonGroup*>(QStringLiteral("itens")))
                ui::connectGuarded(itens, &QButtonGroup::idClicked, this, [regra, this, nome](int item) {
                    regra([&](LinhaAbasBanco& l) { leiauteAbaClick(abasBanco, l, nome, item); });
                });
        }
    }
    for (framework::TDBCheckBox* k : findChildren<framework::TDBCheckBox*>())
        if (k->dataField().compare(QLatin1String("PAGAMENTO_FGTS"), Qt::CaseInsensitive) == 0)
            k->OnChange = [this, k, regra](QObject*) {
                if (db::Field* f = k->field(); f && modalidades().editing())
                    f->setAsString(k->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
                regra([&](LinhaAbasBanco& l) { pagamentoFgtsAlterado(abasBanco, l, leiaute_pagfor); });
            };
    const auto foco = [this](const QString& nome) {
        if (QWidget* w = nome.isEmpty() ? nullptr : findChild<QWidget*>(nome))
            w->setFocus();
    };
    if (auto* r = grupo("rgTipoDocTedPagfor")) {
        r->OnChange = [this, r, regra](QObject*) {
            escreveGrupoForma(*r);
            regra([&](LinhaAbasBanco& l) { tipoDocTedPagforClick(abasBanco, l); });
        };
        r->OnExit = [this, regra, foco](QObject*) {
            QString proximo;
            regra([&](LinhaAbasBanco& l) { proximo = tipoDocTedPagforSaida(abasBanco, l); });
            foco(proximo);
        };
    }
    if (auto* r = grupo("rgFinalidadeDocPagfor"))
        r->OnExit = [this, foco](QObject*) { foco(finalidadeDocPagforSaida(*linhaAbas())); };
    if (auto* r = grupo("rgTipoContaDDA"))
        r->OnExit = [this, foco](QObject*) { foco(tipoContaDdaSaida(abasBanco, *linhaAbas())); };
}

void TF_Titulo_Pagar_Detalhe_Modalidade::montaEscolhasFormaLancamento()
{
    auto* teclas = new TeclasFormaLancamento(*this);
    for (const EscolhaFormaLancamento& e : escolhasFormaLancamento()) {
        QWidget* aba = findChild<QWidget*>(QLatin1String(e.aba));
        auto* l = aba ? qobject_cast<QBoxLayout*>(aba->layout()) : nullptr;
        if (!l)
            continue;
        auto* c = new framework::TDBComboBox;
        c->setObjectName(QLatin1String(e.combo));
        c->setEditable(comboDescartaTeclas(c->objectName()));
        c->setItems(textosFormaLancamento(c->objectName()));
        c->setDataSource(&detalhe_->DS_Titulo_Modalidade);
        c->setDataField(QStringLiteral("DESCRICAO_MODALIDADE"));
        if (c->isEditable()) {
            c->installEventFilter(teclas);
            c->lineEdit()->installEventFilter(teclas);
            c->lineEdit()->setObjectName(c->objectName());
        }
        l->insertWidget(0, c);
        const QString nome = c->objectName();
        ui::connectGuarded(c, qOverload<int>(&QComboBox::activated), this, [this, nome](int) { formaLancamentoFixaChange(nome); });
    }
    for (const GrupoChavePix& g : gruposChavePix())
        if (QWidget* w = findChild<QWidget*>(QLatin1String(g.chave))) {
            w->installEventFilter(teclas);
            if (auto* p = qobject_cast<QPlainTextEdit*>(w))
                p->viewport()->installEventFilter(teclas);
        }
    montaGruposFormaLancamento();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::formaLancamentoFixaChange(const QString& combo)
{
    db::Query& m = modalidades();
    auto* c = findChild<QComboBox*>(combo);
    if (!c || !m.active())
        return;
    if (m.editing())
        m.fieldByName(QStringLiteral("DESCRICAO_MODALIDADE")).setAsString(c->currentIndex() >= 0 ? c->currentText() : QString());
    std::unique_ptr<LinhaAbasBanco> linha = linhaAbas();
    ServicosFormaLancamento servicos;
    abasBanco.vModalidadePagamento = V_ModalidadePagamento;
    formaLancamentoAlterada(abasBanco, *linha, servicos, combo, leiaute_pagfor);
    aplicaAbasBanco();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::aplicaFormaLancamentoBrasil()
{
    if (!modalidades().active())
        return;
    std::unique_ptr<LinhaAbasBanco> linha = linhaAbas();
    payables::aplicaFormaLancamentoBrasil(*linha);
}

bool TF_Titulo_Pagar_Detalhe_Modalidade::chavePixSaida(const QString& /*entrada*/)
{
    db::Query& m = modalidades();
    if (!m.active())
        return true;
    db::Field& chave = m.fieldByName(QStringLiteral("CHAVE_PIX"));
    const SaidaChavePix s = saidaChavePix(m.fieldByName(QStringLiteral("TIPO_CHAVE")).asString(), chave.asString());
    if (!s.aceita) {
        ui::Message msg;
        msg.kind = ui::MessageKind::Error;
        msg.text = s.mensagem;
        ui::dialogs().show(msg);
        return false;
    }
    if (m.editing() && !chave.isNull() && s.texto != chave.asString())
        chave.setAsString(s.texto);
    return true;
}

// The key of the row checked as on leaving the entry: a refusal shows its box and aborts silently.
void TF_Titulo_Pagar_Detalhe_Modalidade::DBM_chave_pixExit(QObject* /*Sender*/)
{
    if (!chavePixSaida(QStringLiteral("DBM_chave_pix")))
        throw Abort();
}

} // namespace kavro::payables
