#pragma once
// A plain edit form over a few fields of its caller's dataset: a labelled data-aware edit per field, on
// the edit base form of either generation. The stand-ins of neighbour forms are built on it: they keep
// the edit protocol (NovoRegistro, AlteraRegistro, ExcluiRegistro) and the named controls their callers
// reach, and leave the rest of the real form to the subsystem that owns it.
#include "framework/forms/C_DetailGrid2.h"
#include "framework/forms/C_DetailGrid5.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/db/DataSource.h"

#include <QFont>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QToolButton>
#include <QString>
#include <vector>

namespace kavro::framework {

struct CampoSimples {
    enum class Tipo { Texto, Numero, Data };
    QString controle;    // the control's name (objectName)
    QString campo;       // the dataset's field
    QString rotulo;
    Tipo tipo = Tipo::Texto;
};

// The room a title bar keeps beside a window's caption for its icon and its buttons.
inline constexpr int kBotoesDaMolduraTitulo = 100;

// `Base` is TF_DetailGrid2 or TF_DetailGrid5; `Interface` the caller's interface of the form, with the
// edit protocol and form().
template <class Base, class Interface>
class DialogoEdicaoSimples : public Base, public Interface {
public:
    DialogoEdicaoSimples(const QString& nomeClasse, const QString& titulo, const std::vector<CampoSimples>& campos,
                         QWidget* parent = nullptr)
        : Base(parent), fonte_(nullptr, this)
    {
        this->setObjectName(nomeClasse);
        this->setWindowTitle(titulo);
        // the caption whole in the title bar: in bold, with the application's name the platform adds to
        // it, beside the window manager's icon and three buttons
        QFont negrito = this->font();
        negrito.setBold(true);
        const QString barra = titulo + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
        this->setMinimumWidth(QFontMetrics(negrito).horizontalAdvance(barra) + kBotoesDaMolduraTitulo);
        layout_ = new QFormLayout(this->clientArea());
        for (const CampoSimples& c : campos) {
            TDBEdit* e = c.tipo == CampoSimples::Tipo::Numero ? new TcxDBCalcEdit
                         : c.tipo == CampoSimples::Tipo::Data ? new TDBDateEdit
                                                              : new TDBEdit;
            e->setObjectName(c.controle);
            e->setDataSource(&fonte_);
            e->setDataField(c.campo);
            layout_->addRow(c.rotulo, e);
            if (!this->FirstTabField)
                this->FirstTabField = e;
        }
    }

    void NovoRegistro(db::Query& tabela) override
    {
        fonte_.setDataSet(&tabela);
        Base::NovoRegistro(tabela);
    }
    void AlteraRegistro(db::Query& tabela) override
    {
        fonte_.setDataSet(&tabela);
        Base::AlteraRegistro(tabela);
    }
    void ExcluiRegistro(db::Query& tabela) override
    {
        fonte_.setDataSet(&tabela);
        Base::ExcluiRegistro(tabela);
    }
    QDialog& form() override { return *this; }

    db::DataSource& fonte() { return fonte_; }
    QFormLayout* layoutCampos() const { return layout_; }

    // A small search button ("...") beside the edit of the row `linha`, out of the tab order.
    QToolButton* botaoAoLado(int linha, const QString& nome)
    {
        QLayoutItem* item = layout_->itemAt(linha, QFormLayout::FieldRole);
        QWidget* edit = item ? item->widget() : nullptr;
        layout_->removeItem(item);
        delete item;
        auto* caixa = new QHBoxLayout;
        if (edit)
            caixa->addWidget(edit);
        auto* botao = new QToolButton(this->clientArea());
        botao->setObjectName(nome);
        botao->setText(QStringLiteral("..."));
        botao->setFocusPolicy(Qt::NoFocus);
        caixa->addWidget(botao);
        layout_->setLayout(linha, QFormLayout::FieldRole, caixa);
        return botao;
    }

private:
    db::DataSource fonte_;
    QFormLayout* layout_ = nullptr;
};

} // namespace kavro::framework
