#include "banking/gbRegraBanco.h"

#include "banking/CheckDigits.h"
#include "banking/Mensagens.h"
#include "banking/gbCob001.h"
#include "banking/gbCob004.h"
#include "banking/gbCob021.h"
#include "banking/gbCob033.h"
#include "banking/gbCob094.h"
#include "banking/gbCob104.h"
#include "banking/gbCob212.h"
#include "banking/gbCob224.h"
#include "banking/gbCob237.h"
#include "banking/gbCob246.h"
#include "banking/gbCob274.h"
#include "banking/gbCob275.h"
#include "banking/gbCob329.h"
#include "banking/gbCob341.h"
#include "banking/gbCob347.h"
#include "banking/gbCob356.h"
#include "banking/gbCob399.h"
#include "banking/gbCob409.h"
#include "banking/gbCob422.h"
#include "banking/gbCob453.h"
#include "banking/gbCob457.h"
#include "banking/gbCob479.h"
#include "banking/gbCob604.h"
#include "banking/gbCob643.h"
#include "banking/gbCob653.h"
#include "banking/gbCob707.h"
#include "banking/gbCob745.h"
#include "banking/gbCob748.h"
#include "banking/gbCob756.h"
#include "banking/gbCobranca.h"
#include "platform/core/Exceptions.h"

#include <QMutex>
#include <QMutexLocker>

#include <map>

namespace kavro::banking {

TgbRegraBanco::~TgbRegraBanco() = default;

QString TgbRegraBanco::GetNomeBanco() const
{
    throw OperacaoIndisponivel{Operacao::GetNomeBanco};
}

QString TgbRegraBanco::CalcularDigitoNossoNumero(const TgbTitulo&) const
{
    throw OperacaoIndisponivel{Operacao::CalcularDigitoNossoNumero};
}

QString TgbRegraBanco::GetCampoLivreCodigoBarra(const TgbTitulo&) const
{
    throw OperacaoIndisponivel{Operacao::GetCampoLivreCodigoBarra};
}

void TgbRegraBanco::FormatarBoleto(const TgbTitulo&, QString&, QString&, QString&, QString&, QString&) const
{
    throw OperacaoIndisponivel{Operacao::FormatarBoleto};
}

bool TgbRegraBanco::GerarRemessa(TgbCobranca&, QStringList&) const
{
    throw kavro::Error(mensagens::texto(mensagens::RemessaIndisponivel).arg(Codigo(), GetNomeBanco()));
}

bool TgbRegraBanco::LerRetorno(TgbCobranca&, const QStringList&) const
{
    throw kavro::Error(mensagens::texto(mensagens::RetornoIndisponivel).arg(Codigo(), GetNomeBanco()));
}

QString TgbRegraBanco::MensagemIndisponivel(Operacao AOperacao, const QString& ABanco)
{
    switch (AOperacao) {
    case Operacao::GetNomeBanco:
        return mensagens::texto(mensagens::NomeBancoIndisponivel).arg(ABanco);
    case Operacao::CalcularDigitoNossoNumero:
        return mensagens::texto(mensagens::DigitoNossoNumeroIndisponivel).arg(ABanco);
    case Operacao::GetCampoLivreCodigoBarra:
        return mensagens::texto(mensagens::CodigoBarraIndisponivel).arg(ABanco);
    case Operacao::FormatarBoleto:
        break;
    }
    return mensagens::texto(mensagens::FormatarBoletoIndisponivel).arg(ABanco);
}

namespace {

template <class T>
FabricaRegraBanco fabrica()
{
    return [] { return std::make_unique<T>(); };
}

struct Registro {
    QMutex trava;
    std::map<QString, FabricaRegraBanco> fabricas{
        {QStringLiteral("001"), fabrica<TgbBanco001>()}, {QStringLiteral("004"), fabrica<TgbBanco004>()},
        {QStringLiteral("021"), fabrica<TgbBanco021>()}, {QStringLiteral("033"), fabrica<TgbBanco033>()},
        {QStringLiteral("094"), fabrica<TgbBanco094>()}, {QStringLiteral("104"), fabrica<TgbBanco104>()},
        {QStringLiteral("212"), fabrica<TgbBanco212>()}, {QStringLiteral("224"), fabrica<TgbBanco224>()},
        {QStringLiteral("237"), fabrica<TgbBanco237>()}, {QStringLiteral("246"), fabrica<TgbBanco246>()},
        {QStringLiteral("274"), fabrica<TgbBanco274>()}, {QStringLiteral("275"), fabrica<TgbBanco275>()},
        {QStringLiteral("329"), fabrica<TgbBanco329>()}, {QStringLiteral("341"), fabrica<TgbBanco341>()},
        {QStringLiteral("347"), fabrica<TgbBanco347>()}, {QStringLiteral("356"), fabrica<TgbBanco356>()},
        {QStringLiteral("399"), fabrica<TgbBanco399>()}, {QStringLiteral("409"), fabrica<TgbBanco409>()},
        {QStringLiteral("422"), fabrica<TgbBanco422>()}, {QStringLiteral("453"), fabrica<TgbBanco453>()},
        {QStringLiteral("457"), fabrica<TgbBanco457>()}, {QStringLiteral("479"), fabrica<TgbBanco479>()},
        {QStringLiteral("604"), fabrica<TgbBanco604>()}, {QStringLiteral("643"), fabrica<TgbBanco643>()},
        {QStringLiteral("653"), fabrica<TgbBanco653>()}, {QStringLiteral("707"), fabrica<TgbBanco707>()},
        {QStringLiteral("745"), fabrica<TgbBanco745>()}, {QStringLiteral("748"), fabrica<TgbBanco748>()},
        {QStringLiteral("756"), fabrica<TgbBanco756>()},
    };
};

Registro& registro()
{
    static Registro r;
    return r;
}

QString codigoTresDigitos(const QString& codigo)
{
    return FormatarCampo(codigo, 3, false, QLatin1Char('0'));
}

} // namespace

std::unique_ptr<TgbRegraBanco> CriarRegraBanco(const QString& ACodigo)
{
    FabricaRegraBanco f;
    {
        Registro& r = registro();
        QMutexLocker trava(&r.trava);
        const auto it = r.fabricas.find(codigoTresDigitos(ACodigo));
        if (it == r.fabricas.end())
            return nullptr;
        f = it->second;
    }
    return f();
}

bool RegraBancoRegistrada(const QString& ACodigo)
{
    Registro& r = registro();
    QMutexLocker trava(&r.trava);
    return r.fabricas.count(codigoTresDigitos(ACodigo)) > 0;
}

QStringList CodigosBancosRegistrados()
{
    Registro& r = registro();
    QMutexLocker trava(&r.trava);
    QStringList codigos;
    for (const auto& [codigo, f] : r.fabricas)
        codigos << codigo;
    return codigos;
}

RegistroRegraBanco::RegistroRegraBanco(const QString& ACodigo, FabricaRegraBanco AFabrica)
    : codigo_(codigoTresDigitos(ACodigo))
{
    Registro& r = registro();
    QMutexLocker trava(&r.trava);
    FabricaRegraBanco& atual = r.fabricas[codigo_];
    anterior_ = std::move(atual);
    atual = std::move(AFabrica);
}

RegistroRegraBanco::~RegistroRegraBanco()
{
    Registro& r = registro();
    QMutexLocker trava(&r.trava);
    if (anterior_)
        r.fabricas[codigo_] = std::move(anterior_);
    else
        r.fabricas.erase(codigo_);
}

bool FormatarBoletoPeloBanco(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                             QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco)
{
    const auto regra = CriarRegraBanco(ATitulo.Cedente.ContaBancaria.Banco.Codigo());
    if (!regra)
        return false;
    // Work on copies so that a class that fails half-way leaves the caller's values as they were.
    QString agencia = AAgenciaCodigoCedente, numero = ANossoNumero, carteira = ACarteira,
            especie = AEspecieDocumento, uso = AUsoBanco;
    try {
        regra->FormatarBoleto(ATitulo, agencia, numero, carteira, especie, uso);
    } catch (const TgbRegraBanco::OperacaoIndisponivel& e) {
        if (e.operacao == TgbRegraBanco::Operacao::FormatarBoleto)
            return false;
        throw kavro::Error(TgbRegraBanco::MensagemIndisponivel(e.operacao, regra->Codigo()));
    }
    AAgenciaCodigoCedente = agencia;
    ANossoNumero = numero;
    ACarteira = carteira;
    AEspecieDocumento = especie;
    AUsoBanco = uso;
    return true;
}

} // namespace kavro::banking
