import { createContext, useContext } from "react";
import type { ReactNode } from "react";
import type { Connectivity } from "../boot/appDeps";
import { useI18n } from "../i18n/I18nProvider";
import { useOnline } from "../ui/useOnline";

export function OfflineBanner({ connectivity }: { connectivity: Connectivity }) {
  const { t } = useI18n();
  const online = useOnline(connectivity);
  if (online) return null;
  return (
    <div
      className="vx-notice vx-notice--warning vx-offline-banner"
      role="status"
      data-testid="offline-banner"
    >
      {t("desktop.common.offlineBanner")}
    </div>
  );
}

const BannerShown = createContext(false);

/**
 * The banner above its children. Nested uses show one banner: the session root can put it above
 * every state while the frame still brings its own when rendered alone.
 */
export function WithOfflineBanner({
  connectivity,
  children,
}: {
  connectivity: Connectivity;
  children?: ReactNode;
}) {
  const shownAbove = useContext(BannerShown);
  if (shownAbove) return <>{children}</>;
  return (
    <BannerShown.Provider value={true}>
      <OfflineBanner connectivity={connectivity} />
      {children}
    </BannerShown.Provider>
  );
}
