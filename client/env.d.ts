// Deployment constants injected by the build (see vite.config.ts).
declare const __VERIDEX_SUPPORT_EMAIL__: string;
declare const __VERIDEX_SIGNIN_INFO_LABEL__: string;
