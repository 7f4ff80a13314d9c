import type { ReactNode } from "react";
import { useI18n } from "../i18n/I18nProvider";
import type { LoadState } from "./useScreenRead";

const NO_ACCESS_CODES = new Set(["PERMISSION_DENIED", "forbidden"]);

export interface ScreenReadViewProps<T> {
  state: LoadState<T>;
  reload(): void;
  children: (value: T) => ReactNode;
}

/** The one way a screen shows its read: loading text, the no-access note, or the error with a retry. */
export function ScreenReadView<T>({ state, reload, children }: ScreenReadViewProps<T>) {
  const { t, errorText } = useI18n();
  switch (state.kind) {
    case "loading":
      return (
        <p className="vx-loading" role="status">
          {t("desktop.common.loading")}
        </p>
      );
    case "ready":
      return <>{children(state.value)}</>;
    case "error":
      if (state.code !== null && NO_ACCESS_CODES.has(state.code)) {
        return (
          <div className="vx-notice vx-notice--warning" role="note" data-testid="permission-note">
            {t("desktop.common.noAccess")}
          </div>
        );
      }
      return (
        <div className="vx-notice vx-notice--danger" role="alert">
          <p className="vx-notice__text">{errorText(state.code)}</p>
          <button type="button" className="vx-button vx-button--secondary" onClick={reload}>
            {t("desktop.common.retry")}
          </button>
        </div>
      );
  }
}
