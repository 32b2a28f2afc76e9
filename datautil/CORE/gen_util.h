// List and text helpers that every module of the utility uses.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace plat {
class Window;
}

// 1-based position of the first element equal to text (exact, case-sensitive); fails (false) when none.
bool member_s(const std::string& text, const std::vector<std::string>& list, int& position);
// The element at a 1-based position; fails below 1 or beyond the end.
bool member_s(const std::vector<std::string>& list, int position, std::string& element);
// Smallest / largest element; of equal values the first. Fails on an empty list.
bool min_r(const std::vector<double>& list, double& minimum);
bool max_r(const std::vector<double>& list, double& maximum);
// x1, w1, x2, w2, ... -> x1, (x1*x1)*w1, x2, (x2*x2)*w2, ...; a trailing single value is dropped.
std::vector<double> modify_2d_list(const std::vector<double>& rows);
std::vector<std::string> qrev_s(const std::vector<std::string>& list);
// Reversed, each element with one blank put in front.
std::vector<std::string> qrev_s_sp(const std::vector<std::string>& list);
int min_i(int a, int b);
std::vector<std::string> s_merge(const std::vector<std::string>& first, const std::vector<std::string>& second);
// Text without its leading blanks; count0 plus the number removed goes to count.
std::string remove_leading_blanks(const std::string& text, int count0, int& count);
std::string remove_trailing_blanks(const std::string& text);
// The path without its trailing backslashes (a drive root C:\ gives C:).
std::string remove_trailing_slashes(const std::string& path);
// A path of the host ("/opt/pvn/", also "/\opt\pvn\") as a path text of the utility: "/" followed
// by its parts, each after one backslash ("/\opt\pvn\"); any other text as it stands.
std::string utility_path_text(const std::string& host_or_win);
// A path as a message shows it to the user: one of the host's root in the host's own form, spelt
// as its folders are ("/opt/pvn/PUMPS/P1.PMP"); a drive path ("C:\DATA\P1.PMP") as it stands.
std::string shown_path(const std::string& path);

// The text cut at every separator: an empty text gives no piece, a separator at the very end
// adds no piece, except that split at "," a text whose first comma is its last character gives
// the text before it and an empty piece.
std::vector<std::string> cp(const std::string& text, const std::string& separator);

// Two texts are equal when both read as numbers of the same value, or when they are identical.
bool do_comp(const std::string& a, const std::string& b);
// 1 when the lists have the same length and their elements are pairwise equal (do_comp), else 0.
int compare_SL(const std::vector<std::string>& a, const std::vector<std::string>& b);
int compare_SLL(const std::vector<std::vector<std::string>>& a, const std::vector<std::vector<std::string>>& b);

// The id of the first of exactly three controls of the window that is checked; fails when none
// is, or when the list does not hold three ids.
bool find_checked(const plat::Window& win, const std::vector<int>& ids, int& checked);

// A retry point: runs the steps again each time they fail, until they succeed.
void repeat(const std::function<bool()>& steps);
// The text with its letters in upper case (the C library's single-byte rule).
std::string upper_case(std::string text);

// A real number in the usual decimal notation (optional sign, decimals and exponent) with at
// most blanks before and after it. Infinities, not-a-number and hexadecimal forms are no numbers,
// so that a damaged value never passes for one.
bool str_to_real(const std::string& text, double& value);
// A whole number, blanks before and after allowed.
bool str_to_int(const std::string& text, long& value);
// A date text "month/day/year" (blank-padded parts allowed) naming a day that exists, after 1990.
bool valid_date(const std::string& date);
