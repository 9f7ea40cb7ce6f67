// The bank pages of the modality form built from their tables: a tab sheet a paying bank, its inner
// page control and pages (bancosAbas), then its panels and controls (controlesPaginasBanco), each
// bound to its column of the modality row. The design shows every tab and panel.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "framework/dbcontrols/DBCheckBox.h"
#include "framework/dbcontrols/DBEdit.h"
#include "framework/dbcontrols/DBMemo.h"
#include "payables/ListasCodigoModalidade.h"
#include "payables/PaginasBancoModalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::payables {

namespace {

QWidget* paginaMontagem(const QString& nome)
{
    auto* w = new QWidget;
    w->setObjectName(nome);
    new QVBoxLayout(w);
    return w;
}

void adicionaMontagem(QWidget* pai, QWidget* filho)
{
    if (auto* l = qobject_cast<QBoxLayout*>(pai->layout()))
        l->addWidget(filho);
}

} // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginasBanco()
{
    std::map<QString, QWidget*> criados;
    for (const BancoAba& b : bancosAbas()) {
        QWidget* aba = paginaMontagem(QLatin1String(b.aba));
        PageControl1->addTab(aba, QString::fromUtf8(b.legenda));
        auto* paginas = new QTabWidget;
        paginas->setObjectName(QLatin1String(b.paginas));
        for (const char* p : b.paginasInternas) {
            QWidget* pagina = paginaMontagem(QLatin1String(p));
            paginas->addTab(pagina, QLatin1String(p));
            criados[QLatin1String(p)] = pagina;
        }
        static_cast<QBoxLayout*>(aba->layout())->addWidget(paginas, 1);
        criados[QLatin1String(b.aba)] = aba;
    }
    db::DataSource* ds = &detalhe_->DS_Titulo_Modalidade;
    for (const ControleAba& c : controlesPaginasBanco()) {
        const auto pai = criados.find(c.pai);
        if (pai == criados.end())
            continue;
        QWidget* w = nullptr;
        switch (c.tipo) {
        case TipoControleAba::Painel: {
            auto* g = new QGroupBox(c.legenda);
            new QVBoxLayout(g);
            w = g;
            break;
        }
        case TipoControleAba::Rotulo: w = new QLabel(c.legenda); break;
        case TipoControleAba::Edit: {
            auto* e = new framework::TDBEdit;
            e->setDataSource(ds);
            e->setDataField(c.coluna);
            w = e;
            break;
        }
        case TipoControleAba::Memo: {
            auto* m = new framework::TDBMemo;
            m->setDataSource(ds);
            m->setDataField(c.coluna);
            m->setMaximumHeight(60);
            w = m;
            break;
        }
        case TipoControleAba::Radio: {
            auto* g = new framework::TDBRadioGroup;
            g->setTitle(c.legenda);
            if (const ListaCodigos* l = listaCodigos(c.lista)) {
                QStringList itens, valores;
                for (const auto& [codigo, legenda] : l->itens) {
                    valores << QLatin1String(codigo);
                    itens << QString::fromUtf8(legenda);
                }
                g->setItems(itens);
                g->setValues(valores);
            }
            g->setDataSource(ds);
            g->setDataField(c.coluna);
            w = g;
            break;
        }
        case TipoControleAba::Check: {
            auto* k = new framework::TDBCheckBox;
            k->setText(c.legenda);
            k->ValueChecked = QStringLiteral("1");
            k->ValueUnchecked = QStringLiteral("0");
            k->setDataSource(ds);
            k->setDataField(c.coluna);
            w = k;
            break;
        }
        case TipoControleAba::Botao: {
            auto* b = new QToolButton;
            b->setText(QStringLiteral("..."));
            b->setToolTip(c.legenda);
            w = b;
            break;
        }
        }
        w->setObjectName(c.nome);
        adicionaMontagem(pai->second, w);
        criados[c.nome] = w;
    }
    for (auto& [nome, w] : criados)
        if (auto* l = qobject_cast<QBoxLayout*>(w->layout()); l && !qobject_cast<QTabWidget*>(w->parentWidget()))
            l->addStretch();
}

} // namespace kavro::payables
