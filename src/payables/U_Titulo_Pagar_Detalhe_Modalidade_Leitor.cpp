// The serial bar-code reader of the modality form: the port opened with the station's parameters at
// each show, each line it reads put into the code entry of the row's bank, the indicators and labels
// of the code pages, and "&Leitor" with the port's settings.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Sistema.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "payables/LeitorCodBarModalidade.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace kavro::payables {

namespace {

// The port's settings dialog: name, speed, data bits, stop bits, parity and flow control.
class DialogoPortaSerial : public QDialog {
public:
    DialogoPortaSerial(const serial::ConfiguracaoPortaSerial& c, QWidget* pai) : QDialog(pai), c_(c)
    {
        setObjectName(QStringLiteral("DialogoPortaSerial"));
        setWindowTitle(QStringLiteral("Leitor CodBar"));
        auto* f = new QFormLayout(this);
        porta = new QLineEdit(c.porta);
        porta->setObjectName(QStringLiteral("edtPorta"));
        f->addRow(QStringLiteral("Porta"), porta);
        velocidade = combo(QStringLiteral("cmbVelocidade"), {"2400", "4800", "9600", "14400", "19200", "38400", "57600", "115200"},
                           QString::number(c.velocidade));
        f->addRow(QStringLiteral("Bits por segundo"), velocidade);
        dados = combo(QStringLiteral("cmbBitsDados"), {"5", "6", "7", "8"}, QString::number(c.bitsDados));
        f->addRow(QStringLiteral("Bits de dados"), dados);
        parada = combo(QStringLiteral("cmbBitsParada"), {"1", "1.5", "2"}, QString());
        parada->setCurrentIndex(int(c.parada));
        f->addRow(QStringLiteral("Bits de parada"), parada);
        paridade = combo(QStringLiteral("cmbParidade"), {"Nenhum", "Par", "Ímpar", "Marca", "Espaço"}, QString());
        paridade->setCurrentIndex(int(c.paridade));
        f->addRow(QStringLiteral("Paridade"), paridade);
        fluxo = combo(QStringLiteral("cmbControleFluxo"), {"Nenhum", "Hardware", "Software"}, QString());
        fluxo->setCurrentIndex(int(c.fluxo));
        f->addRow(QStringLiteral("Controle de fluxo"), fluxo);
        auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
        f->addRow(botoes);
    }
    serial::ConfiguracaoPortaSerial configuracao() const
    {
        serial::ConfiguracaoPortaSerial c = c_;
        c.porta = porta->text().trimmed();
        c.velocidade = velocidade->currentText().toInt();
        c.bitsDados = dados->currentText().toInt();
        c.parada = serial::BitsParada(parada->currentIndex());
        c.paridade = serial::Paridade(paridade->currentIndex());
        c.fluxo = serial::ControleFluxo(fluxo->currentIndex());
        return c;
    }
    QLineEdit* porta;
    QComboBox *velocidade, *dados, *parada, *paridade, *fluxo;

private:
    static QComboBox* combo(const QString& nome, std::initializer_list<const char*> itens, const QString& atual)
    {
        auto* c = new QComboBox;
        c->setObjectName(nome);
        for (const char* i : itens)
            c->addItem(QString::fromUtf8(i));
        if (!atual.isEmpty())
            c->setCurrentText(atual);
        return c;
    }
    serial::ConfiguracaoPortaSerial c_;
};

} // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::montaLeitorCodBar()
{
    B_Leitor = addToolButton(QStringLiteral("B_Leitor"), QStringLiteral("&Leitor"),
                             QStringLiteral("Possibilita configurar o Dispositivo Óptico (Leitor CodBar)"));
    ui::connectGuarded(B_Leitor, &QToolButton::clicked, this, [this] { B_LeitorClick(B_Leitor); });
    Q_ParametroPerifericos.setObjectName(QStringLiteral("Q_ParametroPerifericos"));
    Q_ParametroPerifericos.sql() << "SELECT /*PRG #6018 */ * FROM kavro_pcp.parametro_balanca"
                                 << " WHERE codigo_empresa = :codigo_empresa AND estacao = :estacao";
    ComPortLeitor = serial::criaPortaSerial(this);
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    connect(ComPortLeitor.get(), &serial::PortaSerial::dadosRecebidos, this, [this](const QByteArray& dados) {
        for (const QByteArray& pacote : ComDataPacketLeitor.recebe(dados))
            ui::guard([&] { ComDataPacketLeitorPacket(ComPortLeitor.get(), QString::fromLatin1(pacote)); });
    });
    connect(ComPortLeitor.get(), &serial::PortaSerial::conexaoMudou, this, [this](bool aberto) { ComLedChange(aberto); });
    // an indicator and a label on each code page
    for (const char* p : paginasLeitorCodBar()) {
        auto* pagina = findChild<QWidget*>(QLatin1String(p));
        auto* l = pagina ? qobject_cast<QBoxLayout*>(pagina->layout()) : nullptr;
        if (!l)
            continue;
        auto* linha = new QHBoxLayout;
        auto* led = new QLabel;
        led->setObjectName(QStringLiteral("ComLed_") + QLatin1String(p));
        led->setFixedSize(12, 12);
        auto* rotulo = new QLabel(qstrcmp(p, "TabSheet_terceiro") == 0 ? textoLeitorCodBar(false) : QStringLiteral("Leitor CodBar"));
        rotulo->setObjectName(QStringLiteral("lblLeitor_") + QLatin1String(p));
        linha->addWidget(led);
        linha->addWidget(rotulo, 1);
        l->addLayout(linha);
    }
    ComLedChange(false);
    // the first change is the port's: the design captions stay until then
    for (const char* p : paginasLeitorCodBar())
        if (auto* r = findChild<QLabel*>(QStringLiteral("lblLeitor_") + QLatin1String(p)))
            r->setText(qstrcmp(p, "TabSheet_terceiro") == 0 ? textoLeitorCodBar(false) : QStringLiteral("Leitor CodBar"));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::abreLeitorCodBar()
{
    try {
        // 1, 2
        ComPortLeitor->fecha();
        Q_ParametroPerifericos.close();
        Q_ParametroPerifericos.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(db::convert::toLargeInt(core::empresaAtual()));
        Q_ParametroPerifericos.paramByName(QStringLiteral("estacao")).setAsString(core::nomeTerminal().toUpper());
        Q_ParametroPerifericos.open();
        // 3
        if (Q_ParametroPerifericos.isEmpty())
            return;
        // 4 to 6
        const auto coluna = [this](const char* c) { return Q_ParametroPerifericos.fieldByName(QLatin1String(c)).value(); };
        aplicaParametrosLeitor(ComPortLeitor->configuracao,
                               {coluna("porta_leitor"), coluna("bits_segundos_leitor"), coluna("bits_dados_leitor"),
                                coluna("Bits_Parada_leitor"), coluna("Paridade_leitor"), coluna("Controle_Fluxo_leitor")});
        ComDataPacketLeitor.inicio.clear();
        ComDataPacketLeitor.fim = QByteArrayLiteral("\r\n");
        ComDataPacketLeitor.limpa();
        ComPortLeitor->abre();
    } catch (const std::exception&) {
        ComPortLeitor->fecha();
        ui::dialogs().error(mensagemFalhaLeitorCodBar());
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::B_LeitorClick(QObject* /*Sender*/)
{
    try {
        ComPortLeitor->fecha();
        DialogoPortaSerial dialogo(ComPortLeitor->configuracao, this);
        if (ui::dialogs().exec(dialogo) == QDialog::Accepted)
            ComPortLeitor->configuracao = dialogo.configuracao();
        if (!ComPortLeitor->aberta())
            ComPortLeitor->abre();
    } catch (const std::exception&) {
        // the settings button shows nothing of a port that will not open
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ComDataPacketLeitorPacket(QObject* /*Sender*/, const QString& pacote)
{
    const QString codigo = pacote.trimmed();
    if (!MainTable)
        return;
    db::Query& m = *MainTable;
    const QVariant banco = m.active() ? m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).value() : QVariant();
    const QString modalidade = m.active() ? m.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString() : QString();
    const QString nome = entradaLeitorCodBar(banco, modalidade, leiaute_pagfor);
    auto* entrada = nome.isEmpty() ? nullptr : findChild<QLineEdit*>(nome);
    if (!entrada) {
        ui::dialogs().error(mensagemLeitorSemBanco());
        return;
    }
    // a bill page's entry is bound to the row: the reading is written and checked as a typed code
    // is when the entry is left; a refused code leaves the row as it was
    if (auto* ligado = qobject_cast<framework::TDBEdit*>(entrada); ligado && ligado->field()) {
        const bool editava = m.editing();
        const QVariant anterior = ligado->field()->value();
        if (!editava)
            m.edit();
        ligado->field()->setAsString(codigo);
        try {
            saidaCodigoBarraTributoPagina();
        } catch (const Abort&) {
            if (editava)
                ligado->field()->setValue(anterior);
            else
                m.cancel();
            throw;
        }
    } else {
        entrada->setText(codigo);
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ComLedChange(bool aberto)
{
    for (const char* p : paginasLeitorCodBar()) {
        if (auto* led = findChild<QLabel*>(QStringLiteral("ComLed_") + QLatin1String(p)))
            led->setStyleSheet(aberto ? QStringLiteral("background: #00c000; border-radius: 6px;")
                                      : QStringLiteral("background: #406040; border-radius: 6px;"));
        if (auto* r = findChild<QLabel*>(QStringLiteral("lblLeitor_") + QLatin1String(p)))
            r->setText(textoLeitorCodBar(aberto));
    }
}

} // namespace kavro::payables
