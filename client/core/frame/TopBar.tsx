import { useI18n } from "../i18n/I18nProvider";
import { LanguageSwitch } from "../i18n/LanguageSwitch";
import type { Locale } from "../i18n/locale";
import { DemoMark } from "../ui/DemoMark";
import { Icon } from "./Icon";
import { nextAppearance, setAppearance, useAppearance } from "../settings/appearance";
import { displayShortcut, PALETTE_SHORTCUT } from "./shortcuts";
import type { ModKey } from "./shortcuts";

export interface TopBarProps {
  mod: ModKey;
  demo: boolean;
  /** Null for a member without the notifications command: no bell. */
  unread: number | null;
  onOpenPalette(): void;
  onOpenNotifications(): void;
  onChooseLocale?: (locale: Locale) => unknown;
}

const THEME_NAME = {
  light: "desktop.settings.theme.light",
  dark: "desktop.settings.theme.dark",
  system: "desktop.settings.theme.system",
} as const;

export function TopBar({
  mod,
  demo,
  unread,
  onOpenPalette,
  onOpenNotifications,
  onChooseLocale,
}: TopBarProps) {
  const { t } = useI18n();
  const appearance = useAppearance();
  const next = nextAppearance(appearance);
  const paletteKeys = displayShortcut(PALETTE_SHORTCUT, mod);

  return (
    <header className="vx-appbar" data-testid="appbar" data-drag-region="">
      <button
        type="button"
        className="vx-appbar__search"
        data-testid="palette-trigger"
        aria-keyshortcuts={mod === "meta" ? "Meta+K" : "Control+K"}
        onClick={onOpenPalette}
      >
        <Icon name="search" />
        <span>{t("desktop.palette.open")}</span>
        <kbd aria-hidden="true">{paletteKeys}</kbd>
      </button>
      <div className="vx-appbar__tools">
        {demo ? <DemoMark /> : null}
        <LanguageSwitch testId="appbar-lang" onChoose={onChooseLocale} />
        <button
          type="button"
          className="vx-appbar__icon"
          data-testid="appbar-theme"
          aria-label={t("desktop.topbar.theme", {
            current: t(THEME_NAME[appearance]),
            next: t(THEME_NAME[next]),
          })}
          title={t("desktop.topbar.theme", {
            current: t(THEME_NAME[appearance]),
            next: t(THEME_NAME[next]),
          })}
          onClick={() => setAppearance(next)}
        >
          <Icon name="theme" />
        </button>
        {unread !== null ? (
          <button
            type="button"
            className="vx-appbar__icon vx-appbar__bell"
            data-testid="appbar-notifications"
            aria-label={
              unread > 0
                ? t("mobile.teacher.rd.home.bellUnread", { count: unread })
                : t("desktop.notifications.title")
            }
            onClick={onOpenNotifications}
          >
            <Icon name="notifications" />
            {unread > 0 ? (
              <span className="vx-appbar__badge" data-testid="appbar-unread" aria-hidden="true">
                {unread > 9 ? "9+" : String(unread)}
              </span>
            ) : null}
          </button>
        ) : null}
      </div>
    </header>
  );
}
