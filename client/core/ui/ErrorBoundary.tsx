import { Component } from "react";
import type { ErrorInfo, ReactNode } from "react";
import { useI18n } from "../i18n/I18nProvider";

export interface ErrorBoundaryProps {
  /** What shows instead of the children after they threw; `retry` renders them afresh. */
  fallback(retry: () => void): ReactNode;
  /** A change of any of these (a new route, a new member) clears the failure. */
  resetKeys?: readonly unknown[];
  children?: ReactNode;
}

interface ErrorBoundaryState {
  failed: boolean;
  /** Bumped by each retry, so the children mount again rather than re-render. */
  attempt: number;
  keys: readonly unknown[];
}

function sameKeys(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((value, index) => Object.is(value, b[index]));
}

/**
 * Keeps a failure in rendering where it happened: the children give way to the fallback and the
 * rest of the window stays as it was.
 */
export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  override state: ErrorBoundaryState = {
    failed: false,
    attempt: 0,
    keys: this.props.resetKeys ?? [],
  };

  static getDerivedStateFromError(): Partial<ErrorBoundaryState> {
    return { failed: true };
  }

  static getDerivedStateFromProps(
    props: ErrorBoundaryProps,
    state: ErrorBoundaryState,
  ): Partial<ErrorBoundaryState> | null {
    const keys = props.resetKeys ?? [];
    if (sameKeys(keys, state.keys)) return null;
    return { keys, failed: false, attempt: state.attempt + 1 };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo) {
    // The screen shows a plain message; whoever looks into it finds the cause in the console.
    console.error(
      "A view failed and was replaced by its error notice.",
      error,
      info.componentStack,
    );
  }

  private readonly retry = () => {
    this.setState((state) => ({ failed: false, attempt: state.attempt + 1 }));
  };

  override render() {
    if (this.state.failed) return this.props.fallback(this.retry);
    return <RemountOn key={this.state.attempt}>{this.props.children}</RemountOn>;
  }
}

function RemountOn({ children }: { children?: ReactNode }) {
  return <>{children}</>;
}

/** A screen that failed: the danger banner with "Try again", inside the frame. */
export function ScreenFailure({
  onRetry,
  message,
  testId = "screen-error",
}: {
  onRetry(): void;
  /** What the failure means here; the general "Something went wrong" otherwise. */
  message?: string;
  testId?: string;
}) {
  const { t, errorText } = useI18n();
  return (
    <div className="vx-page">
      <div className="vx-notice vx-notice--danger" role="alert" data-testid={testId}>
        <p className="vx-notice__text">{message ?? errorText("INTERNAL_ERROR")}</p>
        <button type="button" className="vx-button vx-button--secondary" onClick={onRetry}>
          {t("desktop.common.retry")}
        </button>
      </div>
    </div>
  );
}
