#include "platform/core/Arredondamento.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <string>
#include <system_error>

namespace kavro {

double arredondaMeioParEstendido(long double valor, int casas)
{
    if (!std::isfinite(valor))
        return static_cast<double>(valor);
    // Extended precision keeps the product as the x87 unit kept it; nearbyint rounds halves to even.
    const long double escala = std::pow(10.0L, casas);
    const long double inteiro = std::nearbyint(valor * escala);
    const double resultado = static_cast<double>(inteiro / escala);
    return resultado == 0.0 ? 0.0 : resultado;
}

double arredondaMeioPar(double valor, int casas)
{
    return arredondaMeioParEstendido(static_cast<long double>(valor), casas);
}

double arredondaBancoDados(double valor, int casasDecimais)
{
    if (!std::isfinite(valor) || valor == 0.0)
        return valor == 0.0 ? 0.0 : valor;

    // Shortest decimal form: d.ddddde±x; the digit string and the power of ten of its first digit.
    char texto[64];
    const auto fim = std::to_chars(texto, texto + sizeof texto, std::fabs(valor), std::chars_format::scientific).ptr;
    const std::string numero(texto, fim);
    const auto e = numero.find('e');
    std::string digitos;
    for (std::size_t i = 0; i < e; ++i)
        if (numero[i] != '.')
            digitos += numero[i];
    const int expoente = std::stoi(numero.substr(e + 1));

    // Digits that stay: those down to the place 10^-casasDecimais.
    const long long mantidos = static_cast<long long>(expoente) + 1 + casasDecimais;
    if (mantidos >= static_cast<long long>(digitos.size()))
        return valor;                      // already exact at that place
    if (mantidos < 0)
        return 0.0;                        // the first digit lies below the half of the place

    std::string resultado = digitos.substr(0, static_cast<std::size_t>(mantidos));
    if (digitos[static_cast<std::size_t>(mantidos)] >= '5') {
        int i = static_cast<int>(resultado.size()) - 1;
        while (i >= 0 && resultado[static_cast<std::size_t>(i)] == '9')
            resultado[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0)
            ++resultado[static_cast<std::size_t>(i)];
        else
            resultado.insert(resultado.begin(), '1');
    }
    if (resultado.empty() || resultado.find_first_not_of('0') == std::string::npos)
        return 0.0;

    // The kept digits end at the place 10^-casasDecimais.
    resultado += 'e' + std::to_string(-casasDecimais);
    double absoluto = 0.0;
    const auto lido = std::from_chars(resultado.data(), resultado.data() + resultado.size(), absoluto);
    if (lido.ec == std::errc::result_out_of_range)
        absoluto = HUGE_VAL;               // rounded past the largest double
    return valor < 0 ? -absoluto : absoluto;
}

double arredondaDecimais(unsigned char casas, double valor)
{
    return arredondaMeioPar(valor, casas);
}

double RedondaValores(double Vr, unsigned char Casas)
{
    return arredondaMeioPar(Vr, Casas);
}

double Redonda(double VR, int casasDecimais)
{
    return arredondaBancoDados(VR, casasDecimais);
}

double arredondaCentavos(double valor)
{
    return arredondaBancoDados(valor, 2);
}

double R2(double valor)
{
    if (!std::isfinite(valor))
        return valor;
    // 60 places hold the expansion far enough: a double that is not a tie lies further than 1e-60
    // from one at every magnitude that can round to a cent.
    char texto[420];
    std::snprintf(texto, sizeof texto, "%.60f", std::fabs(valor));
    std::string numero(texto);
    const auto ponto = numero.find_first_of(".,");   // the C library follows the locale
    std::string digitos = numero.substr(0, ponto) + numero.substr(ponto + 1, 2);
    if (numero[ponto + 3] >= '5') {
        int i = static_cast<int>(digitos.size()) - 1;
        while (i >= 0 && digitos[static_cast<std::size_t>(i)] == '9')
            digitos[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0)
            ++digitos[static_cast<std::size_t>(i)];
        else
            digitos.insert(digitos.begin(), '1');
    }
    digitos += "e-2";
    double absoluto = 0.0;
    std::from_chars(digitos.data(), digitos.data() + digitos.size(), absoluto);
    if (absoluto == 0.0)
        return 0.0;
    return valor < 0 ? -absoluto : absoluto;
}

double T2(double valor)
{
    const double inteira = std::trunc(valor);
    return inteira + std::trunc((valor - inteira) * 100 + 0.0001) / 100;
}

std::int64_t emCentavos(double valor)
{
    return static_cast<std::int64_t>(std::llround(valor * 100.0));
}

} // namespace kavro
