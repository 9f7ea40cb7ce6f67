// The bank pages of the modality form built from their tables: a tab sheet a paying bank, its inner
// page control and pages (bancosAbas), then its panels and controls (controlesPaginasBanco), each
// bound to its column of the modality row. The design shows every tab and panel.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "payables/ListasCodigoModalidade.h"
#include "payables/PaginasBancoModalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/ui/EventGuard.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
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

// On a bank tab the panels go above its inner pages.
void adicionaMontagem(QWidget* pai, QWidget* filho)
{
    auto* l = qobject_cast<QBoxLayout*>(pai->layout());
    if (!l)
        return;
    QTabWidget* paginas = pai->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
    const int antes = paginas ? l->indexOf(paginas) : -1;
    if (antes >= 0)
        l->insertWidget(antes, filho);
    else
        l->addWidget(filho);
}

// The caption of an inner page's tab.
QString legendaPaginaMontagem(const QString& nome)
{
    static const std::pair<const char*, const char*> prefixos[] = {
        {"TabCreditoCC", "Crédito em Conta Corrente"}, {"TabDupBancaria", "Liquidação de Títulos em Carteira de Cobrança"},
        {"TabTributoSantander", "Tributo "}, {"TabTributo", "Tributo"}, {"TabIpva", "Ipva"},
        {"TabContasTributosComCodigoBarras", "Contas e Tributos com Código de Barras"}, {"TabPix", "Pix"}, {"tbPIX", "Pix"},
        {"TabSheet_cc", "Crédito em Conta Corrente"}, {"TabSheet_doc", "DOC - Documento de Ordem de Crédito"},
        {"TabSheet_terceiro", "Título de Terceiro"}, {"TabSheet_ChequeOp", "Cheque OP"}, {"TabDDA", "Rastreamento de Títulos (DDA)"},
        {"TabSheet1", "Crédito em Conta Corrente"}, {"TabSheet2", "Liquidação de Títulos em Carteira de Cobrança no HSBC"},
        {"TbSTributoSicoob", "Tributo "},
    };
    for (const auto& [prefixo, legenda] : prefixos)
        if (nome.startsWith(QLatin1String(prefixo)))
            return QString::fromUtf8(legenda);
    // the list-driven banks' pages by their kind
    static const std::pair<const char*, const char*> tipos[] = {
        {"Credito", "Crédito em Conta Corrente"}, {"Titulos", "Liquidação de Títulos em Carteira de Cobrança"},
        {"Contas", "Contas e Tributos com Código de Barras"}, {"Tributo", "Tributo"}, {"Pix", "PIX"}};
    for (const auto& [tipo, legenda] : tipos)
        if (nome.contains(QLatin1String(tipo)))
            return QString::fromUtf8(legenda);
    return nome;
}

} // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginasBanco()
{
    struct ListaBanco {
        db::Query* q;
        const char* nome;
        const char* sql;
    } listas[] = {
        {&Q_ModalidadePagFor, "Q_ModalidadePagFor",
         "SELECT /*PRG #6018 */ modalidade_pagamento, descricao_modalidade, codigo_banco, tipo, eviar_observacao"
         " FROM kavro_fin.v_descricao_modalidade_pagto WHERE codigo_banco = :codigo_banco ORDER BY descricao_modalidade"},
        {&Q_FinalidadeDocPagto, "Q_FinalidadeDocPagto",
         "SELECT /*PRG #6018 */ finalidade_doc, descricao_finalidade_doc, codigo_banco FROM kavro_fin.v_finalidade_doc_pagto"
         " WHERE codigo_banco = :codigo_banco"},
        {&Q_CompTipoServicoPagto, "Q_CompTipoServicoPagto",
         "SELECT /*PRG #6018 */ comp_tipo_servico, descricao_comp_tipo_servico, codigo_banco FROM kavro_fin.v_comp_tipo_servico_pagto"
         " WHERE codigo_banco = :codigo_banco"},
        {&Q_FinalidadeTedPagto, "Q_FinalidadeTedPagto",
         "SELECT /*PRG #6018 */ finalidade_ted, descricao_finalidade_ted, codigo_banco FROM kavro_fin.v_finalidade_ted_pagto"
         " WHERE codigo_banco = :codigo_banco"},
    };
    for (const ListaBanco& l : listas) {
        l.q->setObjectName(QLatin1String(l.nome));
        l.q->sql() << l.sql;
        l.q->paramByName(QStringLiteral("codigo_banco")).setDataType(db::FieldType::Float);
    }
    const std::map<QString, std::pair<db::DataSource*, QString>> fontes = {
        {QStringLiteral("Q_ModalidadePagFor"), {&DS_ModalidadePagFor, QStringLiteral("DESCRICAO_MODALIDADE")}},
        {QStringLiteral("Q_FinalidadeDocPagto"), {&DS_FinalidadeDocPagto, QStringLiteral("DESCRICAO_FINALIDADE_DOC")}},
        {QStringLiteral("Q_CompTipoServicoPagto"), {&DS_CompTipoServicoPagto, QStringLiteral("DESCRICAO_COMP_TIPO_SERVICO")}},
        {QStringLiteral("Q_FinalidadeTedPagto"), {&DS_FinalidadeTedPagto, QStringLiteral("DESCRICAO_FINALIDADE_TED")}},
    };
    std::map<QString, QWidget*> criados;
    for (const BancoAba& b : bancosAbas()) {
        QWidget* aba = paginaMontagem(QLatin1String(b.aba));
        PageControl1->addTab(aba, QString::fromUtf8(b.legenda));
        auto* paginas = new QTabWidget;
        paginas->setObjectName(QLatin1String(b.paginas));
        for (const char* p : b.paginasInternas) {
            QWidget* pagina = paginaMontagem(QLatin1String(p));
            paginas->addTab(pagina, legendaPaginaMontagem(QLatin1String(p)));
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
        case TipoControleAba::Lista: {
            auto* k = new framework::TDBLookupComboBox;
            const auto& [fonte, descricao] = fontes.at(c.lista);
            k->setListSource(fonte);
            k->setKeyField(c.coluna);
            k->setListField(descricao);
            k->setDataSource(ds);
            k->setDataField(c.coluna);
            if (c.coluna == QLatin1String("MODALIDADE_PAGAMENTO")) {
                const QString nome = c.nome;
                ui::connectGuarded(k, qOverload<int>(&QComboBox::activated), this, [this, nome](int) { formaLancamentoListaChange(nome); });
            }
            w = k;
            break;
        }
        case TipoControleAba::Entrada: {
            auto* e = new QLineEdit;
            e->setMaxLength(47);
            w = e;
            break;
        }
        case TipoControleAba::Escolha: {
            auto* g = new QGroupBox(c.legenda);
            auto* l = new QVBoxLayout(g);
            auto* itens = new QButtonGroup(g);
            itens->setObjectName(QStringLiteral("itens"));
            const QStringList textos = c.lista.split(u'|');
            for (int i = 0; i < textos.size(); ++i) {
                auto* r = new QRadioButton(textos[i]);
                itens->addButton(r, i);
                l->addWidget(r);
            }
            if (QAbstractButton* primeiro = itens->button(0))
                primeiro->setChecked(true);
            w = g;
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
    montaEscolhasFormaLancamento();
    for (auto& [nome, w] : criados)
        if (auto* l = qobject_cast<QBoxLayout*>(w->layout()); l && !qobject_cast<framework::TDBRadioGroup*>(w))
            l->addStretch();
}

} // namespace kavro::payables
